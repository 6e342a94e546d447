/*
 * Checks the noise library by running its components inside the mock host and comparing their
 * answers with values from elsewhere. The fractal components are held against the noise functions
 * called directly, the cellular one against distances worked by hand, and the clamping against a
 * second node with legal values. Percent nodes expose the plain noise value, which then serves to
 * predict the mix on a colour node. A node keeps its control values until they are set again, so
 * later checks in a test build on earlier settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/noise.h"
#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

mock::Library& Noise() {
    return Plugin("quintrel_noise.dll");
}

TEST(NoiseComponents, CatalogueAndControls) {
    using Catalogue = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // The catalogue is compared as ordered lists, so moving a component within the library fails
    // here as surely as removing one.
    EXPECT_EQ(Noise().Catalogue(), (Catalogue{{"Noise",
                                               {"Gradient", "Value", "fBm", "Turbulence", "Ridged",
                                                "Cellular", "Cellular_Cells"}}}));
    // Shared by every component but Cellular_Cells, which has Output ahead of Scale and is
    // therefore written out in full below.
    const std::vector<std::string> base = {"Color_A", "Color_B", "Scale", "Seed"};
    std::vector<std::string> fractal = base;
    fractal.insert(fractal.end(), {"Octaves", "Lacunarity", "Gain"});
    std::vector<std::string> cellular = base;
    cellular.insert(cellular.end(), {"Output", "Distance", "Jitter"});
    plugtest::ExpectControls(
        Noise(), "Noise",
        {{"Gradient", base},
         {"Value", base},
         {"fBm", fractal},
         {"Turbulence", fractal},
         {"Ridged", fractal},
         {"Cellular", cellular},
         {"Cellular_Cells",
          {"Color_A", "Color_B", "Output", "Scale", "Seed", "Distance", "Jitter"}}});
}

// The component answers what the noise maths give at its scaled point, with
// the sample size scaled along.
TEST(NoiseComponents, FractalsAnswerTheirMathsAtTheScaledPointWithTheSampleSize) {
    // Pairs a component with the function it should agree with. signedRange marks a function whose
    // result is centred on 0 and has to be brought to 0..1 as 0.5 + 0.5 * n, so that -1 becomes 0
    // and 0 becomes 0.5.
    struct Case {
        const char* component;
        float (*value)(QMVec3, const qplug::Fractal&, uint32_t);
        bool signedRange;
    };
    const Case cases[] = {{"fBm", &qplug::Fbm, true},
                          {"Turbulence", &qplug::Turbulence, false},
                          {"Ridged", &qplug::Ridged, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        mock::Instance node(Noise(), "Noise", c.component, QM_OUTPUT_PERCENT);
        node.Set("Scale", 2.0f);
        node.SetInt("Seed", 5);
        node.Set("Octaves", 5.0f);
        node.Set("Lacunarity", 2.5f);
        node.Set("Gain", 0.6f);
        node.node().sampleSize = 0.01f;
        // Octaves, lacunarity and gain as set above, then the sample size in noise space: 0.01
        // times the Scale of 2. Passing 0.01 unscaled would describe a footprint half as wide as
        // the component sees.
        const qplug::Fractal f{5.0f, 2.5f, 0.6f, 0.02f};
        for (QMVec3 p : {QMVec3{0.3f, 1.7f, -2.2f}, QMVec3{-4.1f, 0.2f, 9.5f}}) {
            // The reference function knows nothing of Scale, so the point is multiplied by 2 here:
            // x = 0.3 is looked up at 0.6.
            const float n = c.value({p.x * 2, p.y * 2, p.z * 2}, f, 5);
            EXPECT_NEAR(node.EvaluateValue(p), c.signedRange ? 0.5f + 0.5f * n : n, 1e-6f);
        }
        // So far away that every octave would alias: one flat value.
        node.node().sampleSize = 10.0f;
        // With Scale the footprint is 20 noise units wide. Two unrelated points must then agree
        // exactly, not just closely.
        const float flat = node.EvaluateValue({0.1f, 0.2f, 0.3f});
        EXPECT_EQ(node.EvaluateValue({5.5f, -3.1f, 2.0f}), flat);
    }
}

TEST(NoiseComponents, GradientIsHalfAtLatticePointsAndColorsMixByTheValue) {
    mock::Instance percent(Noise(), "Noise", "Gradient", QM_OUTPUT_PERCENT);
    mock::Instance color(Noise(), "Noise", "Gradient", QM_OUTPUT_COLOR);
    percent.Set("Scale", 4.0f);
    color.Set("Scale", 4.0f);
    // Scale 4 takes this point to (1, -2, 4), all whole numbers, where gradient noise is 0 and its
    // 0..1 form is 0.5.
    EXPECT_FLOAT_EQ(percent.EvaluateValue({0.25f, -0.5f, 1.0f}), 0.5f);
    const QMColor a{1.0f, 0.0f, 0.2f}, b{0.0f, 1.0f, 0.6f};
    color.SetColor("Color_A", a);
    color.SetColor("Color_B", b);
    for (QMVec3 p : {QMVec3{0.13f, 0.71f, 0.4f}, QMVec3{2.2f, -1.9f, 0.05f}}) {
        const float v = percent.EvaluateValue(p);
        // Away from the lattice the value must differ from a half, otherwise a component stuck at
        // 0.5 would pass the mix below.
        EXPECT_NE(v, 0.5f);
        // The value is the share of Color_B: 0 gives Color_A, 1 gives Color_B, and 0.25 would give
        // a red of 0.75.
        ExpectColor(color.Evaluate(p),
                    {a.r + (b.r - a.r) * v, a.g + (b.g - a.g) * v, a.b + (b.b - a.b) * v});
    }
    // A linked colour input is read at the sample.
    color.Link("Color_B", [](const QMSampleRecord& s) {
        return QMColor{s.point.x, s.point.x, s.point.x};
    });
    // The link makes Color_B's green the sample's x, 0.5. Color_A's green is 0, so the mix comes
    // down to 0.5 * v.
    const float v = percent.EvaluateValue({0.5f, 0.3f, 0.2f});
    EXPECT_NEAR(color.Evaluate({0.5f, 0.3f, 0.2f}).g, 0.5f * v, 1e-6f);
}

TEST(NoiseComponents, CellularModesAndDistancesOnARegularGrid) {
    struct Case {
        int32_t mode, distance;
        QMVec3 p;
        float value;
    };
    // Scale 2 takes 0.25 to 0.5, the centre of a cell. A cell corner is 0.5 from the centre on
    // each axis, which makes the Euclidean distance sqrt(3 * 0.25) and the Chebyshev one 0.5.
    const Case cases[] = {
        {0, 0, {0.25f, 0.25f, 0.25f}, 0.0f},           // F1 at a feature point (scale 2)
        {1, 0, {0.25f, 0.25f, 0.25f}, 1.0f},           // F2 there: the face neighbours
        {2, 0, {0.0f, 0.0f, 0.0f}, 0.0f},              // F2 - F1 at a corner: equidistant
        {0, 2, {0.0f, 0.0f, 0.0f}, 0.5f},              // Chebyshev F1 at a corner
        {0, 0, {0.0f, 0.0f, 0.0f}, std::sqrt(0.75f)},  // Euclidean F1 at a corner
        {0, 1, {0.0f, 0.0f, 0.25f}, 1.0f},             // Manhattan 0.5 + 0.5 + 0
    };
    mock::Instance node(Noise(), "Noise", "Cellular", QM_OUTPUT_PERCENT);
    // Without jitter the feature points sit at the cell centres, and the distances can be worked
    // by hand.
    node.Set("Jitter", 0.0f);
    node.Set("Scale", 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.distance);
        node.SetInt("Output", c.mode);
        node.SetInt("Distance", c.distance);
        EXPECT_NEAR(node.EvaluateValue(c.p), c.value, 1e-6f);
    }
}

// File values outside a control's range are clamped, and one that is not a
// number falls back to the default, so nothing runs away.
TEST(NoiseComponents, OutOfRangeValuesAreClamped) {
    mock::Instance node(Noise(), "Noise", "fBm", QM_OUTPUT_PERCENT);
    // The reference keeps its default Scale and Seed, so equality holds only if NAN and -7 end up
    // acting like those defaults, and 1e9 octaves like 16.
    mock::Instance reference(Noise(), "Noise", "fBm", QM_OUTPUT_PERCENT);
    node.Set("Octaves", 1e9f);
    reference.Set("Octaves", 16.0f);
    node.Set("Scale", NAN);
    node.SetInt("Seed", -7);
    const QMVec3 p{0.3f, 0.4f, 0.5f};
    EXPECT_EQ(node.EvaluateValue(p), reference.EvaluateValue(p));
}

}  // namespace
