/*
 * Checks the colour components of quintrel_color.dll against values worked by hand. Each test
 * makes a mock instance of a component for colour or percent output, sets its controls and
 * evaluates it at a sample point. The point matters only where a control is linked to a function
 * that reads it; elsewhere the origin stands in. Controls keep their values between evaluations,
 * so later checks in a test build on the settings before them.
 */
#include <gtest/gtest.h>

#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

mock::Library& Colors() {
    return Plugin("quintrel_color.dll");
}

TEST(ColorComponents, CatalogueAndControls) {
    using Catalogue = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // The comparison is of vectors, so the order of groups and components counts, not just their
    // names. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(
        Colors().Catalogue(),
        (Catalogue{{"Color", {"Gradient", "Mix", "Blend", "Adjust", "Threshold", "Steps", "Ramp"}},
                   {"Math", {"Float", "Percent", "Color"}}}));
    const std::string a = "Color_A", b = "Color_B";
    plugtest::ExpectControls(
        Colors(), "Color",
        {{"Gradient", {a, b, "Input", "Use_Curve", "B-Spline"}},
         {"Mix", {a, b, "Amount"}},
         {"Blend", {"Base", "Layer", "Mode", "Amount"}},
         {"Adjust", {"Input", "Hue", "Saturation", "Value", "Contrast", "Gamma", "Invert"}},
         {"Threshold", {a, b, "Input", "Level", "Softness"}},
         {"Steps", {a, b, "Input", "Steps"}}});
}

TEST(ColorComponents, BlendModesOnKnownColours) {
    mock::Instance node(Colors(), "Color", "Blend", QM_OUTPUT_COLOR);
    node.SetColor("Base", {0.2f, 0.5f, 0.8f});
    node.SetColor("Layer", {0.6f, 0.5f, 0.1f});
    struct Case {
        const char* mode;
        QMColor result;
    };
    // The position in this table is the number given to Mode, so the order must match the
    // component's. In red, with base 0.2 and layer 0.6, screen gives 1 - 0.8 * 0.4 = 0.68 and
    // difference gives 0.4.
    const Case cases[] = {
        {"add", {0.8f, 1.0f, 0.9f}},       {"multiply", {0.12f, 0.25f, 0.08f}},
        {"screen", {0.68f, 0.75f, 0.82f}}, {"difference", {0.4f, 0.0f, 0.7f}},
        {"minimum", {0.2f, 0.5f, 0.1f}},   {"maximum", {0.6f, 0.5f, 0.8f}},
    };
    for (int32_t mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(cases[mode].mode);
        node.SetInt("Mode", mode);
        ExpectColor(node.Evaluate({0, 0, 0}), cases[mode].result, 1e-6f);
    }
    // Add clamps; Amount mixes the blend over the base.
    node.SetInt("Mode", 0);
    node.SetColor("Layer", {0.9f, 0.5f, 0.1f});
    ExpectColor(node.Evaluate({0, 0, 0}), {1.0f, 1.0f, 0.9f});
    node.Set("Amount", 0.5f);
    // The sum is clamped before it is mixed: red is 0.2 + 0.9, held at 1, and halfway from 0.2 to
    // 1 is 0.6. Mixing first would give 0.65.
    ExpectColor(node.Evaluate({0, 0, 0}), {0.6f, 0.75f, 0.85f});
}

TEST(ColorComponents, MixAndItsValueOnPercentNodes) {
    mock::Instance color(Colors(), "Color", "Mix", QM_OUTPUT_COLOR);
    mock::Instance percent(Colors(), "Color", "Mix", QM_OUTPUT_PERCENT);
    for (mock::Instance* node : {&color, &percent}) {
        node->SetColor("Color_A", {1.0f, 0.0f, 0.0f});
        node->SetColor("Color_B", {0.0f, 0.0f, 0.5f});
        node->Set("Amount", 0.25f);
    }
    ExpectColor(color.Evaluate({0, 0, 0}), {0.75f, 0.0f, 0.125f});
    // The percent node answers the largest channel of the mixed colour (0.75, 0, 0.125).
    EXPECT_FLOAT_EQ(percent.EvaluateValue({0, 0, 0}), 0.75f);
    // Amount linked to a producer: read at the sample.
    color.Link("Amount", [](const QMSampleRecord& s) { return QMColor{s.point.y, 0, 0}; });
    // At y = 1 the link gives an amount of 1 in place of the 0.25 set above, so only Color_B is
    // left.
    ExpectColor(color.Evaluate({0, 1.0f, 0}), {0.0f, 0.0f, 0.5f});
}

TEST(ColorComponents, GradientMapsItsInputThroughTheCurveToColours) {
    mock::Instance node(Colors(), "Color", "Gradient", QM_OUTPUT_COLOR);
    node.SetColor("Color_A", {0, 0, 0});
    node.SetColor("Color_B", {1, 0.5f, 0});
    node.Set("Input", 0.3f);
    ExpectColor(node.Evaluate({0, 0, 0}), {0.3f, 0.15f, 0.0f});
    EXPECT_FALSE(node["B-Spline"].enabled);

    // A curve from 0.2 at 0 to 0.9 at 1, clamped outside.
    node.node().spline = [](float x) { return 0.2f + 0.7f * x; };
    node.SetInt("Use_Curve", 1);
    EXPECT_TRUE(node["B-Spline"].enabled);
    struct Case {
        float input, t;
    };
    for (const Case& c : {Case{0.0f, 0.2f}, Case{1.0f, 0.9f}, Case{0.5f, 0.55f}}) {
        SCOPED_TRACE(c.input);
        node.Set("Input", c.input);
        ExpectColor(node.Evaluate({0, 0, 0}), {c.t, 0.5f * c.t, 0.0f});
    }
    // This curve gives -0.5 at 0 and 1.5 at 1, so the two checks below need its result clamped to
    // 0 and 1 before the colours are mixed.
    node.node().spline = [](float x) { return 2.0f * x - 0.5f; };
    node.Set("Input", 0.0f);
    ExpectColor(node.Evaluate({0, 0, 0}), {0, 0, 0});
    node.Set("Input", 1.0f);
    ExpectColor(node.Evaluate({0, 0, 0}), {1, 0.5f, 0});
}

TEST(ColorComponents, AdjustOperations) {
    struct Case {
        const char* what;
        const char* control;
        float value;
        QMColor input, result;
    };
    // Saturation 0 keeps the largest channel, 0.6, in all three rather than their average. Gamma 2
    // takes the square root, 0.25 to 0.5. Contrast 2 doubles the distance from 0.5: 0.4 becomes
    // 0.3, and 0.9 would become 1.3 but is clamped to 1.
    const Case cases[] = {
        {"defaults change nothing", "Hue", 0.0f, {0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f}},
        {"hue a third round", "Hue", 1.0f / 3.0f, {1, 0, 0}, {0, 1, 0}},
        {"no saturation", "Saturation", 0.0f, {0.2f, 0.4f, 0.6f}, {0.6f, 0.6f, 0.6f}},
        {"half value", "Value", 0.5f, {0.2f, 0.4f, 0.6f}, {0.1f, 0.2f, 0.3f}},
        {"gamma 2", "Gamma", 2.0f, {0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}},
        {"contrast 2", "Contrast", 2.0f, {0.4f, 0.5f, 0.9f}, {0.3f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case keeps the control changed by one case from affecting the
        // next.
        mock::Instance node(Colors(), "Color", "Adjust", QM_OUTPUT_COLOR);
        node.SetColor("Input", c.input);
        node.Set(c.control, c.value);
        ExpectColor(node.Evaluate({0, 0, 0}), c.result, 1e-5f);
    }
    mock::Instance node(Colors(), "Color", "Adjust", QM_OUTPUT_COLOR);
    node.SetColor("Input", {0.2f, 0.4f, 0.6f});
    node.SetInt("Invert", 1);
    ExpectColor(node.Evaluate({0, 0, 0}), {0.8f, 0.6f, 0.4f}, 1e-5f);
}

TEST(ColorComponents, ThresholdAndSteps) {
    mock::Instance threshold(Colors(), "Color", "Threshold", QM_OUTPUT_PERCENT);
    struct Case {
        float softness, input, value;
    };
    // With no softness the answer jumps to 1 at 0.5 itself, not just above it. Softness is the
    // whole width of the transition: 0.2 spreads it from 0.4 to 0.6, centred on the level.
    for (const Case& c : {Case{0, 0.49f, 0}, Case{0, 0.5f, 1}, Case{0, 0.9f, 1},
                          Case{0.2f, 0.5f, 0.5f}, Case{0.2f, 0.4f, 0}, Case{0.2f, 0.6f, 1}}) {
        SCOPED_TRACE(testing::Message() << c.softness << " " << c.input);
        threshold.Set("Softness", c.softness);
        threshold.Set("Input", c.input);
        EXPECT_NEAR(threshold.EvaluateValue({0, 0, 0}), c.value, 1e-6f);
    }

    mock::Instance steps(Colors(), "Color", "Steps", QM_OUTPUT_PERCENT);
    struct Step {
        float input, value;
    };
    // With the default count the answers are floor(4 * input) / 3: 0.6 gives floor(2.4) = 2, so
    // 2/3. An input of 1 would reach a fifth step and is held at the last one.
    for (const Step& c : {Step{0, 0}, Step{0.24f, 0}, Step{0.25f, 1.0f / 3}, Step{0.6f, 2.0f / 3},
                          Step{0.99f, 1}, Step{1, 1}}) {
        SCOPED_TRACE(c.input);
        steps.Set("Input", c.input);
        EXPECT_NEAR(steps.EvaluateValue({0, 0, 0}), c.value, 1e-6f);
    }
    steps.SetInt("Steps", 1);  // below the range: two steps
    steps.Set("Input", 0.6f);
    // With two steps, 0.6 falls in the upper half, whose answer is 1.
    EXPECT_EQ(steps.EvaluateValue({0, 0, 0}), 1.0f);
}

}  // namespace
