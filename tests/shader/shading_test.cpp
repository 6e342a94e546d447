// The lit colour at points worked out by hand: one white light straight
// above a surface that faces it and the eye (normal 0, 0, -1, incident
// 0, 0, 1), the second light off. Then NL = 1, R = N, rv = 1 and every term
// reduces to a few products of the inputs.

#include "shader/shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "shader/basic_shader.h"
#include "tests/shader/shader_test_nodes.h"

namespace {

using quintrel_test::PlainTexture;

const ColorRGB kSurface{63, 146, 237};  // the default surface colour
const ColorRGB kEnvironment{180, 180, 240};
const ColorRGB kBackgroundA{50, 50, 50};
const ColorRGB kBackgroundB{100, 100, 100};

double Clamped(double value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

struct Scene {
    Tc_BasicShader shader;
    SampleRecord sample;

    Scene() {
        shader.light1Rise = 1.0f;  // straight down the z axis
        shader.light2Color = ColorRGB{0, 0, 0};
        shader.UpdateLightDirections();
        shader.incidentVector.SetVector({0, 0, 1});
        shader.backgroundA.SetColor(kBackgroundA);
        shader.backgroundB.SetColor(kBackgroundB);
        sample.normal = {0, 0, -1};
    }

    ColorRGB Shade() { return shader.EvaluateColor(&sample); }
};

void ExpectColor(const ColorRGB& got, double r, double g, double b, double tolerance = 0.02) {
    EXPECT_NEAR(got.red, r, tolerance);
    EXPECT_NEAR(got.green, g, tolerance);
    EXPECT_NEAR(got.blue, b, tolerance);
}

TEST(Shading, DefaultLightsBehindTheSurfaceGiveBlack) {
    Tc_BasicShader shader;
    SampleRecord sample;
    sample.normal = {0, 0, 1};  // both default lights point down (z < 0)
    const ColorRGB color = shader.EvaluateColor(&sample);
    EXPECT_EQ(color, (ColorRGB{0, 0, 0}));
}

TEST(Shading, HandWorkedPoints) {
    // A white light of intensity |(255, 255, 255)| / (255 sqrt 3).
    const double intensity = 255.0 * std::sqrt(3.0) * 0.0022641188;
    // The anisotropic term with the eye on the normal: e = 0, so
    // a = 1 / (ax ay 7 pi) with ax = 0.25 - 0.15 * 0.2 and ay from the mix.
    auto anisoTerm = [](double aniso) {
        const double ax = 0.25 - 0.15 * 0.2;
        const double ay = (0.3 - ax) * aniso + ax;
        return 1.0 / (ax * ay * 21.991148);
    };
    struct Case {
        const char* what;
        std::function<void(Tc_BasicShader&)> set;
        double r, g, b;
    };
    const double phong = 255 * 0.2;  // rv^exponent * Specular_Level * light colour
    const double halfway = 255 * (0.2 + (0.2 * anisoTerm(0.05) - 0.2) * 0.5);
    const double anisoOnly = 255 * 0.2 * anisoTerm(0.1);
    const Case cases[] = {
        {"diffuse plus Phong highlight, blue clamped", [](Tc_BasicShader&) {}, kSurface.red + phong,
         kSurface.green + phong, Clamped(kSurface.blue + phong)},
        {"anisotropy 0.05 mixes halfway", [](Tc_BasicShader& s) { s.anisotropy.SetPercent(0.05f); },
         kSurface.red + halfway, kSurface.green + halfway, Clamped(kSurface.blue + halfway)},
        {"anisotropy 0.1 is the anisotropic term alone",
         [](Tc_BasicShader& s) { s.anisotropy.SetPercent(0.1f); },
         Clamped(kSurface.red + anisoOnly), Clamped(kSurface.green + anisoOnly), 255},
        {"metal 1 colours the highlight with the surface",
         [](Tc_BasicShader& s) { s.metalHighlight.SetPercent(1.0f); },
         kSurface.red * (1 + intensity * 1.25 * 0.2), kSurface.green * (1 + intensity * 1.25 * 0.2),
         Clamped(kSurface.blue * (1 + intensity * 1.25 * 0.2))},
        {"reflectivity 1 leaves highlight plus environment",
         [](Tc_BasicShader& s) {
             s.reflectivity.SetPercent(1.0f);
             s.luminosity.SetPercent(0.5f);
         },
         kEnvironment.red + phong, kEnvironment.green + phong, Clamped(kEnvironment.blue + phong)},
        {"luminosity adds to the diffuse factor",
         [](Tc_BasicShader& s) {
             s.luminosity.SetPercent(0.5f);
             s.diffuseLevel.SetPercent(0.25f);
             s.specularLevel.SetPercent(0.0f);
         },
         kSurface.red * 0.75, kSurface.green * 0.75, kSurface.blue * 0.75},
        {"alpha 0 is the checkerboard exactly", [](Tc_BasicShader& s) { s.alpha.SetPercent(0.0f); },
         kBackgroundA.red, kBackgroundA.green, kBackgroundA.blue},
        {"alpha 0.5 halfway to the checkerboard",
         [](Tc_BasicShader& s) { s.alpha.SetPercent(0.5f); }, (kSurface.red + phong + 50) / 2,
         (kSurface.green + phong + 50) / 2, (255.0 + 50) / 2},
        {"clear coat adds its own highlight",
         [](Tc_BasicShader& s) {
             s.clearCoatLevel.SetPercent(0.5f);
             s.specularLevel.SetPercent(0.0f);
         },
         kSurface.red + 127.5, Clamped(kSurface.green + 127.5), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        c.set(scene.shader);
        ExpectColor(scene.Shade(), c.r, c.g, c.b);
    }
}

TEST(Shading, CheckerboardSquaresAlternate) {
    struct Case {
        Vec3 w;
        Vec3 v;
        bool second;
    };
    // The plane z = 0.2 has squares of 0.2; a ray along z meets it above w.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, false},          {{0.3f, 0.1f, 0}, {0, 0, 1}, true},
        {{0.3f, 0.3f, 0}, {0, 0, 1}, false},    {{-0.1f, 0, 0}, {0, 0, 1}, true},
        {{0, 0, 0.4f}, {0.5f, 0, -0.5f}, true},  // back down: meets at x 0.2
        {{0, 0, 0}, {1, 0, 0}, false},           // never meets the plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w.x << " " << c.w.y << " " << c.w.z);
        const ColorRGB got = CheckerboardBackground(c.w, c.v, kBackgroundA, kBackgroundB);
        EXPECT_EQ(got, c.second ? kBackgroundB : kBackgroundA);
    }
}

// Through a fully transparent surface with the lights off the colour is what
// the refracted ray sees; the cases are placed where clamping the refraction
// index changes the answer.
TEST(Shading, RefractionIsClampedToItsRange) {
    auto transmitted = [](float eta, float angle, Vec3 w) {
        Scene scene;
        scene.shader.light1Color = ColorRGB{0, 0, 0};
        scene.shader.transparency.SetPercent(1.0f);
        scene.shader.refraction.SetFloat(eta);
        scene.shader.incidentVector.SetVector({std::sin(angle), 0, std::cos(angle)});
        scene.shader.worldPoint.SetPoint(w);
        return scene.Shade();
    };
    // Incidence 0.15 rad: 0.2 refracts (asin 0.2 > 0.15); 0.1 unclamped
    // would be totally reflected and show the environment.
    ExpectColor(transmitted(0.2f, 0.15f, {0, 0, 0}), 100, 100, 100);
    ExpectColor(transmitted(0.1f, 0.15f, {0, 0, 0}), 100, 100, 100);
    ExpectColor(transmitted(0.15f, 0.25f, {0, 0, 0}), kEnvironment.red, kEnvironment.green,
                kEnvironment.blue);
    // Incidence 1.2 rad from x 0.195: index 5 meets the plane just past
    // x 0.2 (second square), 7 unclamped just before it.
    ExpectColor(transmitted(5.0f, 1.2f, {0.195f, 0, 0}), 100, 100, 100);
    ExpectColor(transmitted(7.0f, 1.2f, {0.195f, 0, 0}), 100, 100, 100);
    ExpectColor(transmitted(4.0f, 1.2f, {0.18f, 0, 0}), 50, 50, 50);
}

TEST(Shading, LinkedInputsAreReadAtTheSample) {
    Scene scene;
    PlainTexture surface(KVE_COLOR, kSourceTexture);
    surface.color = {20, 40, 60};
    ASSERT_EQ(scene.shader.surfaceColor.Link(&surface, 0, scene.shader.LinkContext()), 0);
    scene.shader.specularLevel.SetPercent(0.0f);
    ExpectColor(scene.Shade(), 20, 40, 60);

    // A constant bump leaves the normal as it is, and the bumped normal stays
    // in the current sample.
    PlainTexture bump(KVE_BUMP, kSourceTexture);
    bump.height = 0.5f;
    ASSERT_EQ(scene.shader.surfaceBump.Link(&bump, 2, scene.shader.LinkContext()), 0);
    ExpectColor(scene.Shade(), 20, 40, 60);
    EXPECT_NEAR(scene.shader.CurrentSample().normal.z, -1.0f, 1e-5);

    // The diffuse function maps NL handed over in extra B; a constant
    // function of 0.25 quarters the diffuse part.
    PlainTexture function(KVE_PERCENT, kSourceTexture);
    function.percent = 0.25f;
    ASSERT_EQ(scene.shader.diffuseFunction.Link(&function, 1, scene.shader.LinkContext()), 0);
    scene.sample.extraB = 7.0f;
    ExpectColor(scene.Shade(), 5, 10, 15);
    EXPECT_EQ(scene.shader.CurrentSample().extraB, 7.0f) << "extra B restored";
}

}  // namespace
