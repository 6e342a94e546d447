// The lit colour at points worked out by hand, from Shade's arguments alone:
// one white light straight above a surface that faces it and the eye
// (normal 0, 0, -1, incident 0, 0, 1), the second light off, the other
// inputs at the shader's defaults. Then NL = 1, R = N, rv = 1 and every term
// reduces to a few products of the inputs. Then how the shader reads its
// inputs into those arguments.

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

// The hand-worked scene as Shade's arguments.
struct Lit {
    ShadingInputs inputs;
    ShadingGeometry geometry;

    Lit() {
        inputs.lights[0] = {{0, 0, -1}, {255, 255, 255}};
        inputs.lights[1] = {{0, 0, -1}, {0, 0, 0}};
        inputs.surfaceColor = kSurface;
        inputs.diffuseLevel = 1.0f;
        inputs.specularLevel = 0.2f;
        inputs.glossiness = 0.2f;
        inputs.anisotropicDirection = {0, 1, 0};
        inputs.clearCoatGlossiness = 0.4f;
        inputs.refraction = 1.5f;
        inputs.backgroundA = kBackgroundA;
        inputs.backgroundB = kBackgroundB;
        inputs.environment = [](const Vec3&) { return kEnvironment; };
        geometry.normal = {0, 0, -1};
        geometry.bumpedNormal = {0, 0, -1};
        geometry.incident = {0, 0, 1};
    }

    ColorRGB Lighting() const { return Shade(inputs, geometry); }
};

// The same scene on a shader node, shaded through EvaluateColor.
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
        std::function<void(ShadingInputs&)> set;
        double r, g, b;
    };
    const double phong = 255 * 0.2;  // rv^exponent * Specular_Level * light colour
    const double halfway = 255 * (0.2 + (0.2 * anisoTerm(0.05) - 0.2) * 0.5);
    const double anisoOnly = 255 * 0.2 * anisoTerm(0.1);
    const Case cases[] = {
        {"diffuse plus Phong highlight, blue clamped", [](ShadingInputs&) {}, kSurface.red + phong,
         kSurface.green + phong, Clamped(kSurface.blue + phong)},
        {"anisotropy 0.05 mixes halfway", [](ShadingInputs& s) { s.anisotropy = 0.05f; },
         kSurface.red + halfway, kSurface.green + halfway, Clamped(kSurface.blue + halfway)},
        {"anisotropy 0.1 is the anisotropic term alone",
         [](ShadingInputs& s) { s.anisotropy = 0.1f; }, Clamped(kSurface.red + anisoOnly),
         Clamped(kSurface.green + anisoOnly), 255},
        {"metal 1 colours the highlight with the surface",
         [](ShadingInputs& s) { s.metalHighlight = 1.0f; },
         kSurface.red * (1 + intensity * 1.25 * 0.2), kSurface.green * (1 + intensity * 1.25 * 0.2),
         Clamped(kSurface.blue * (1 + intensity * 1.25 * 0.2))},
        {"reflectivity 1 leaves highlight plus environment",
         [](ShadingInputs& s) {
             s.reflectivity = 1.0f;
             s.luminosity = 0.5f;
         },
         kEnvironment.red + phong, kEnvironment.green + phong, Clamped(kEnvironment.blue + phong)},
        {"luminosity adds to the diffuse factor",
         [](ShadingInputs& s) {
             s.luminosity = 0.5f;
             s.diffuseLevel = 0.25f;
             s.specularLevel = 0.0f;
         },
         kSurface.red * 0.75, kSurface.green * 0.75, kSurface.blue * 0.75},
        {"alpha 0 is the checkerboard exactly", [](ShadingInputs& s) { s.alpha = 0.0f; },
         kBackgroundA.red, kBackgroundA.green, kBackgroundA.blue},
        {"alpha 0.5 halfway to the checkerboard", [](ShadingInputs& s) { s.alpha = 0.5f; },
         (kSurface.red + phong + 50) / 2, (kSurface.green + phong + 50) / 2, (255.0 + 50) / 2},
        {"clear coat adds its own highlight",
         [](ShadingInputs& s) {
             s.clearCoatLevel = 0.5f;
             s.specularLevel = 0.0f;
         },
         kSurface.red + 127.5, Clamped(kSurface.green + 127.5), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lit lit;
        c.set(lit.inputs);
        ExpectColor(lit.Lighting(), c.r, c.g, c.b);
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
        Lit lit;
        lit.inputs.lights[0].color = ColorRGB{0, 0, 0};
        lit.inputs.transparency = 1.0f;
        lit.inputs.refraction = eta;
        lit.geometry.incident = {std::sin(angle), 0, std::cos(angle)};
        lit.geometry.worldPoint = w;
        return lit.Lighting();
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

// Each control reaches its own argument of Shade, and the node's colour is
// Shade of what it read.
TEST(Shading, TheShaderReadsEachInputIntoShadesArguments) {
    Scene scene;
    Tc_BasicShader& shader = scene.shader;
    shader.surfaceColor.SetColor({10, 20, 30});
    shader.diffuseLevel.SetPercent(0.9f);
    shader.specularLevel.SetPercent(0.3f);
    shader.glossiness.SetPercent(0.4f);
    shader.metalHighlight.SetPercent(0.5f);
    shader.anisotropy.SetPercent(0.6f);
    shader.clearCoatLevel.SetPercent(0.25f);
    shader.clearCoatGlossiness.SetPercent(0.35f);
    shader.clearCoatThickness.SetFloat(0.45f);
    shader.clearCoatSmoothing.SetPercent(0.55f);
    shader.luminosity.SetPercent(0.15f);
    shader.reflectivity.SetPercent(0.05f);
    shader.transparency.SetPercent(0.65f);
    shader.refraction.SetFloat(2.5f);
    shader.alpha.SetPercent(0.75f);
    shader.worldPoint.SetPoint({1, 2, 3});
    shader.cameraPoint.SetPoint({4, 5, 6});
    scene.sample.texturePoint = {7, 8, 9};

    const ShadingSample read = shader.ReadShadingInputs(&scene.sample);
    const ShadingInputs& in = read.inputs;
    EXPECT_EQ(in.lights[0].direction, shader.Light1Direction());
    EXPECT_EQ(in.lights[0].color, shader.light1Color);
    EXPECT_EQ(in.lights[1].direction, shader.Light2Direction());
    EXPECT_EQ(in.lights[1].color, shader.light2Color);
    EXPECT_EQ(in.surfaceColor, (ColorRGB{10, 20, 30}));
    EXPECT_EQ(in.diffuseLevel, 0.9f);
    EXPECT_EQ(in.specularLevel, 0.3f);
    EXPECT_EQ(in.glossiness, 0.4f);
    EXPECT_EQ(in.metalHighlight, 0.5f);
    EXPECT_EQ(in.anisotropy, 0.6f);
    EXPECT_EQ(in.anisotropicDirection, (Vec3{0, 1, 0})) << "the unlinked direction: y";
    EXPECT_EQ(in.clearCoatLevel, 0.25f);
    EXPECT_EQ(in.clearCoatGlossiness, 0.35f);
    EXPECT_EQ(in.clearCoatThickness, 0.45f);
    EXPECT_EQ(in.clearCoatSmoothing, 0.55f);
    EXPECT_EQ(in.luminosity, 0.15f);
    EXPECT_EQ(in.reflectivity, 0.05f);
    EXPECT_EQ(in.transparency, 0.65f);
    EXPECT_EQ(in.refraction, 2.5f);
    EXPECT_EQ(in.alpha, 0.75f);
    EXPECT_EQ(in.backgroundA, kBackgroundA);
    EXPECT_EQ(in.backgroundB, kBackgroundB);
    EXPECT_FALSE(in.diffuseFunction) << "not linked";
    EXPECT_FALSE(in.specularFunction) << "not linked";
    ASSERT_TRUE(in.environment);
    EXPECT_EQ(in.environment({1, 0, 0}), kEnvironment) << "the unlinked environment";
    const ShadingGeometry& at = read.geometry;
    EXPECT_EQ(at.normal, (Vec3{0, 0, -1}));
    EXPECT_EQ(at.bumpedNormal, (Vec3{0, 0, -1}));
    EXPECT_EQ(at.incident, (Vec3{0, 0, 1}));
    EXPECT_EQ(at.texturePoint, shader.CurrentSample().texturePoint);
    EXPECT_EQ(at.worldPoint, (Vec3{1, 2, 3}));
    EXPECT_EQ(at.cameraPoint, (Vec3{4, 5, 6}));

    EXPECT_EQ(scene.Shade(), Shade(read.inputs, read.geometry));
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

// The shader reads each sample into the record of the sample before, where
// the inputs of paths that do not run now keep older values: whatever ran
// before, a sample shades as a new shader shades it.
TEST(Shading, EachSampleShadesAsIfReadIntoANewRecord) {
    PlainTexture specular(KVE_PERCENT, kSourceTexture);
    specular.percent = 0.6f;
    PlainTexture diffuse(KVE_PERCENT, kSourceTexture);
    diffuse.percent = 0.3f;
    // Every path that reads inputs of its own, and the plain diffuse and
    // highlight.
    const auto everything = [&](Scene& scene) {
        Tc_BasicShader& shader = scene.shader;
        shader.anisotropy.SetPercent(0.6f);
        shader.clearCoatLevel.SetPercent(0.5f);
        shader.clearCoatThickness.SetFloat(0.4f);
        shader.cameraPoint.SetPoint({0.5f, -2, -3});
        shader.reflectivity.SetPercent(0.3f);
        shader.transparency.SetPercent(0.4f);
        shader.refraction.SetFloat(1.3f);
        shader.alpha.SetPercent(0.7f);
        shader.worldPoint.SetPoint({0.3f, 0.1f, 0});
        ASSERT_EQ(shader.specularFunction.Link(&specular, 1, shader.LinkContext()), 0);
        ASSERT_EQ(shader.diffuseFunction.Link(&diffuse, 1, shader.LinkContext()), 0);
    };
    const auto plain = [](Scene& scene) {
        Tc_BasicShader& shader = scene.shader;
        shader.anisotropy.SetPercent(0);
        shader.clearCoatLevel.SetPercent(0);
        shader.reflectivity.SetPercent(0);
        shader.transparency.SetPercent(0);
        shader.alpha.SetPercent(1);
        shader.specularFunction.Unlink();
        shader.diffuseFunction.Unlink();
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> before;
        std::function<void(Scene&)> now;
    };
    const Case cases[] = {
        {"plain after every path", everything, plain},
        {"every path after plain", plain, everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene used;
        c.before(used);
        used.Shade();
        c.now(used);
        Scene fresh;
        c.now(fresh);
        EXPECT_EQ(used.Shade(), fresh.Shade());
        EXPECT_EQ(used.Shade(), Shade(used.shader.ReadShadingInputs(&used.sample).inputs,
                                      used.shader.ReadShadingInputs(&used.sample).geometry));
    }
}

// Looked up as the environment, shades the shader it is linked to once more,
// at a sample of its own, where the shader's alpha input (this node too)
// reads differently.
class ShadesItsConsumer : public PlainTexture {
  public:
    Tc_BasicShader* shader = nullptr;
    float outerAlpha = 0.8f;
    float innerAlpha = 0.2f;

    ShadesItsConsumer() : PlainTexture(KVE_COLOR, kSourceTexture) {}
    ColorRGB EvaluateColor(SampleRecord*) override {
        if (inner_) {
            return color;
        }
        inner_ = true;
        SampleRecord other;
        other.normal = {0, 0, -1};
        const ColorRGB seen = shader->EvaluateColor(&other);
        inner_ = false;
        return seen;
    }
    float EvaluatePercent(SampleRecord*) override { return inner_ ? innerAlpha : outerAlpha; }

  private:
    bool inner_ = false;
};

// A shader reached again while it shades reads that sample apart: the
// sample outside goes on with what it read itself.
TEST(Shading, AShaderReachedThroughItsOwnInputsKeepsTheOuterSample) {
    Scene scene;
    ShadesItsConsumer node;
    node.shader = &scene.shader;
    scene.shader.reflectivity.SetPercent(0.5f);
    ASSERT_EQ(scene.shader.environment.Link(&node, 0, scene.shader.LinkContext()), 0);
    ASSERT_EQ(scene.shader.alpha.Link(&node, 1, scene.shader.LinkContext()), 0);

    // The inputs read apart (the functions they hold still reach the node).
    const ShadingSample read = scene.shader.ReadShadingInputs(&scene.sample);
    ASSERT_EQ(read.inputs.alpha, node.outerAlpha);
    const ColorRGB expected = Shade(read.inputs, read.geometry);
    EXPECT_EQ(scene.Shade(), expected);
    EXPECT_EQ(scene.Shade(), expected) << "and again, with the record read before";
}

}  // namespace
