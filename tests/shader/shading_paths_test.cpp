// Lighting paths that read linked inputs at a changed sample (reflection,
// function inputs), the clear coat seen from the camera point, the
// anisotropic fallback near the normal, and colours that must stay numbers.
// Expected values are worked in double from the scene below: one white light
// straight down the z axis, normal 0, 0, -1, the second light black and in
// the surface's plane.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shader/basic_shader.h"
#include "tests/shader/shader_test_nodes.h"

namespace {

using quintrel_test::PlainTexture;

const double kSurface[3] = {63, 146, 237};

double Clamped(double value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Remembers the point and extra B of every sample it is evaluated at.
class RecordingTexture : public PlainTexture {
  public:
    using PlainTexture::PlainTexture;
    std::vector<Vec3> points;
    std::vector<float> extras;
    float percentScale = 1.0f;
    float percentOffset = 0.0f;

    ColorRGB EvaluateColor(SampleRecord* sample) override {
        points.push_back(sample->point);
        return color;
    }
    float EvaluatePercent(SampleRecord* sample) override {
        extras.push_back(sample->extraB);
        return sample->extraB * percentScale + percentOffset;
    }
};

struct Scene {
    Tc_BasicShader shader;
    SampleRecord sample;

    Scene() {
        shader.light1Rise = 1.0f;
        shader.light2Color = ColorRGB{0, 0, 0};
        shader.light2Rise = 0.0f;  // in the surface's plane: NL = 0, never lit
        shader.UpdateLightDirections();
        shader.incidentVector.SetVector({0, 0, 1});
        sample.normal = {0, 0, -1};
        sample.point = {1, 2, 3};
    }
    ColorRGB Shade() { return shader.EvaluateColor(&sample); }
};

void ExpectColor(const ColorRGB& got, double r, double g, double b) {
    EXPECT_NEAR(got.red, r, 0.02);
    EXPECT_NEAR(got.green, g, 0.02);
    EXPECT_NEAR(got.blue, b, 0.02);
}

TEST(ShadingPaths, SecondLightUsesItsOwnDirectionAndColour) {
    // Light 1 off and in the plane, light 2 straight down in half grey:
    // diffuse Cs * 128 / 255, highlight 128 * 0.2 (rv = 1).
    Scene scene;
    scene.shader.light1Color = ColorRGB{0, 0, 0};
    scene.shader.light1Rise = 0.0f;
    scene.shader.light2Color = ColorRGB{128, 128, 128};
    scene.shader.light2Rise = 1.0f;
    scene.shader.UpdateLightDirections();
    const double grey = 128.0 / 255.0;
    const double highlight = 128 * 0.2;
    ExpectColor(scene.Shade(), kSurface[0] * grey + highlight, kSurface[1] * grey + highlight,
                kSurface[2] * grey + highlight);
}

TEST(ShadingPaths, LinkedEnvironmentIsLookedUpByTheReflectedDirection) {
    Scene scene;
    RecordingTexture environment(KVE_COLOR, kSourceTexture);
    environment.color = {40, 80, 120};
    ASSERT_EQ(scene.shader.environment.Link(&environment, 0, scene.shader.LinkContext()), 0);
    scene.shader.reflectivity.SetPercent(1.0f);
    scene.shader.specularLevel.SetPercent(0.0f);
    // I = (0.6, 0, 0.8): N.(-I) = 0.8, reflected I + 1.6 N = (0.6, 0, -0.8).
    scene.shader.incidentVector.SetVector({0.6f, 0, 0.8f});
    ExpectColor(scene.Shade(), 40, 80, 120);
    ASSERT_EQ(environment.points.size(), 1u);
    EXPECT_NEAR(environment.points[0].x, 0.6, 1e-5);
    EXPECT_NEAR(environment.points[0].y, 0.0, 1e-5);
    EXPECT_NEAR(environment.points[0].z, -0.8, 1e-5);
    const Vec3 restored = scene.shader.CurrentSample().point;
    EXPECT_EQ(restored, (Vec3{1, 2, 3})) << "point restored after the look-up";
}

TEST(ShadingPaths, SpecularFunctionMapsThePhongThenTheAnisotropicValue) {
    Scene scene;
    RecordingTexture function(KVE_PERCENT, kSourceTexture);
    function.percentScale = 0.5f;
    ASSERT_EQ(scene.shader.specularFunction.Link(&function, 1, scene.shader.LinkContext()), 0);
    scene.sample.extraB = 3.0f;
    // rv = 1 maps to 0.5; the exponent is 0.2 * 80 + 2 = 18; a = 0 maps to 0.
    const double highlight = 255 * std::pow(0.5, 18) * 0.2;
    ExpectColor(scene.Shade(), kSurface[0] + highlight, kSurface[1] + highlight,
                Clamped(kSurface[2] + highlight));
    ASSERT_EQ(function.extras.size(), 2u);
    EXPECT_FLOAT_EQ(function.extras[0], 1.0f);
    EXPECT_FLOAT_EQ(function.extras[1], 0.0f);
    EXPECT_EQ(scene.shader.CurrentSample().extraB, 3.0f);
}

TEST(ShadingPaths, ThickClearCoatIsSeenFromTheCameraPoint) {
    struct Case {
        const char* what;
        float thickness;
        double rv;
    };
    // Texture point (1, 2, 3); with thickness 0.5 the coat point is
    // (1, 2, 2.5), seen from (4, 2, -1.5): V = (-0.6, 0, 0.8), rv = 0.8.
    // Below 0.001 the incident vector is the view and rv = 1.
    const Case cases[] = {{"thick", 0.5f, 0.8}, {"thin", 0.0005f, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.shader.specularLevel.SetPercent(0.0f);
        scene.shader.clearCoatLevel.SetPercent(0.5f);
        scene.shader.clearCoatGlossiness.SetPercent(0.0f);  // exponent 2
        scene.shader.clearCoatThickness.SetFloat(c.thickness);
        scene.shader.cameraPoint.SetPoint({4, 2, -1.5f});
        const double coat = 255 * c.rv * c.rv * 0.5;
        ExpectColor(scene.Shade(), Clamped(kSurface[0] + coat), Clamped(kSurface[1] + coat),
                    Clamped(kSurface[2] + coat));
    }
}

TEST(ShadingPaths, AnisotropicDirectionAlongTheNormalFallsBackToTheAnisotropicTerm) {
    Scene scene;
    // A flat bump's normal is the sample's normal: the direction lies on N.
    PlainTexture direction(KVE_BUMP, kSourceTexture);
    ASSERT_EQ(scene.shader.anisotropicDirection.Link(&direction, 2, scene.shader.LinkContext()), 0);
    scene.shader.anisotropy.SetPercent(0.05f);
    // H = N, so e = 0 and a = 1 / (ax ay 7 pi) with aniso raised to 0.1,
    // and the highlight is the anisotropic term alone instead of the mix.
    const double ax = 0.25 - 0.15 * 0.2;
    const double ay = (0.3 - ax) * 0.1 + ax;
    const double highlight = 255 * 0.2 / (ax * ay * 7 * 3.14159265358979);
    ExpectColor(scene.Shade(), kSurface[0] + highlight, kSurface[1] + highlight, 255);
}

TEST(ShadingPaths, ColourStaysANumberWhenALinkedFunctionLeavesItsRange) {
    Scene scene;
    RecordingTexture function(KVE_PERCENT, kSourceTexture);
    function.percentScale = 0.0f;
    function.percentOffset = -0.5f;  // a negative value to raise
    ASSERT_EQ(scene.shader.specularFunction.Link(&function, 1, scene.shader.LinkContext()), 0);
    scene.shader.glossiness.SetPercent(0.123f);  // a fractional exponent
    // A negative value has no fractional power: no Phong part; with
    // anisotropy 0 the highlight is that part alone, so only diffuse is left.
    ExpectColor(scene.Shade(), kSurface[0], kSurface[1], kSurface[2]);
}

// A producer that answers with no number at all.
class NotANumberTexture : public PlainTexture {
  public:
    using PlainTexture::PlainTexture;
    float EvaluatePercent(SampleRecord*) override { return std::nanf(""); }
};

TEST(ShadingPaths, ALinkedInputWithoutANumberGivesABoundedColour) {
    Scene scene;
    NotANumberTexture broken(KVE_PERCENT, kSourceTexture);
    ASSERT_EQ(scene.shader.specularLevel.Link(&broken, 1, scene.shader.LinkContext()), 0);
    const ColorRGB color = scene.Shade();
    for (float channel : {color.red, color.green, color.blue}) {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 255.0f);
    }
}

}  // namespace
