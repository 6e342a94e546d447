// The Math class: every operation on floats against values worked by hand,
// with its edges, then what the percent and colour variants add.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

// Each test in this suite takes its nodes from this one library.
mock::Library& Colors() {
    return Plugin("quintrel_color.dll");
}

// The values go straight into the "Operation" control as integers, so their order has to match the
// component's own numbering: kAdd is 0 and kAbs is 11. A name inserted in the middle shifts the
// ones after it, and the rows below would then test the wrong operation.
enum Op { kAdd, kSub, kMul, kDiv, kPow, kMin, kMax, kRemap, kClamp, kSmooth, kMod, kAbs };

// One row of the table: what names it in a failure, a and b are the operands, and want is the
// answer worked by hand. Clamp takes its bounds from inMin and inMax; rows whose operation has no
// use for a range carry 0 and 1 there.
struct Case {
    const char* what;
    int32_t op;
    float a, b;
    float inMin, inMax, outMin, outMax;
    float want;
};

TEST(MathComponents, CatalogueAndControls) {
    const std::vector<std::string> range{"In_Min", "In_Max", "Out_Min", "Out_Max"};
    // Takes its list by value, so the four range names are appended to a fresh copy and follow the
    // operands for each of the three components.
    auto with = [&](std::vector<std::string> names) {
        names.insert(names.end(), range.begin(), range.end());
        return names;
    };
    plugtest::ExpectControls(Colors(), "Math",
                             {{"Float", with({"Operation", "A", "B"})},
                              {"Percent", with({"Operation", "A", "B"})},
                              {"Color", with({"Operation", "A", "B"})}});
}

// On a bump node the answer is the result itself.
TEST(MathComponents, EveryOperationOnFloats) {
    // Remap of 3 from 2..4 to 10..20 is 10 + (1 / 2) * 10 = 15; an empty input range acts as a
    // step, Out_Min below it and Out_Max at it. Smooth step at 2.5 has t = 0.25 and t * t * (3 -
    // 2t) = 0.15625; with the range reversed t is 0.75, giving 0.84375. Modulo is a - b * floor(a
    // / b), so it takes the divisor's sign: 7.5 by -2 is 7.5 - 8 = -0.5. Results that are
    // undefined or overflow a float, such as 1000 to the 100th, must come out as 0.
    const Case cases[] = {
        {"add", kAdd, 1.5f, -4.0f, 0, 1, 0, 1, -2.5f},
        {"subtract", kSub, 1.5f, -4.0f, 0, 1, 0, 1, 5.5f},
        {"multiply", kMul, 1.5f, -4.0f, 0, 1, 0, 1, -6.0f},
        {"divide", kDiv, 3.0f, -4.0f, 0, 1, 0, 1, -0.75f},
        {"divide by zero", kDiv, 3.0f, 0.0f, 0, 1, 0, 1, 0.0f},
        {"zero by zero", kDiv, 0.0f, 0.0f, 0, 1, 0, 1, 0.0f},
        {"power", kPow, 2.0f, 3.0f, 0, 1, 0, 1, 8.0f},
        {"power, fraction", kPow, 4.0f, 0.5f, 0, 1, 0, 1, 2.0f},
        {"negative base, odd whole exponent", kPow, -2.0f, 3.0f, 0, 1, 0, 1, -8.0f},
        {"negative base, even whole exponent", kPow, -2.0f, 2.0f, 0, 1, 0, 1, 4.0f},
        {"negative base, fraction exponent", kPow, -8.0f, 1.0f / 3.0f, 0, 1, 0, 1, 0.0f},
        {"zero to a negative power", kPow, 0.0f, -1.0f, 0, 1, 0, 1, 0.0f},
        {"zero to the zeroth", kPow, 0.0f, 0.0f, 0, 1, 0, 1, 1.0f},
        {"overflow", kPow, 1000.0f, 100.0f, 0, 1, 0, 1, 0.0f},
        {"minimum", kMin, 1.5f, -4.0f, 0, 1, 0, 1, -4.0f},
        {"maximum", kMax, 1.5f, -4.0f, 0, 1, 0, 1, 1.5f},
        {"remap", kRemap, 3.0f, 0, 2, 4, 10, 20, 15.0f},
        {"remap extrapolates", kRemap, 6.0f, 0, 2, 4, 10, 20, 30.0f},
        {"remap reversed out range", kRemap, 2.5f, 0, 2, 4, 1, 0, 0.75f},
        {"remap, empty in range, below", kRemap, 1.0f, 0, 2, 2, 10, 20, 10.0f},
        {"remap, empty in range, at", kRemap, 2.0f, 0, 2, 2, 10, 20, 20.0f},
        {"clamp inside", kClamp, 0.3f, 0, 0.2f, 0.8f, 0, 1, 0.3f},
        {"clamp below", kClamp, -5.0f, 0, 0.2f, 0.8f, 0, 1, 0.2f},
        {"clamp above", kClamp, 5.0f, 0, 0.2f, 0.8f, 0, 1, 0.8f},
        {"clamp, bounds swapped", kClamp, 5.0f, 0, 0.8f, 0.2f, 0, 1, 0.8f},
        {"smooth step, middle", kSmooth, 3.0f, 0, 2, 4, 0, 1, 0.5f},
        {"smooth step, quarter", kSmooth, 2.5f, 0, 2, 4, 0, 1, 0.15625f},
        {"smooth step, below", kSmooth, 1.0f, 0, 2, 4, 0, 1, 0.0f},
        {"smooth step, above", kSmooth, 9.0f, 0, 2, 4, 0, 1, 1.0f},
        {"smooth step, reversed", kSmooth, 2.5f, 0, 4, 2, 0, 1, 0.84375f},
        {"smooth step, empty range, below", kSmooth, 1.9f, 0, 2, 2, 0, 1, 0.0f},
        {"smooth step, empty range, at", kSmooth, 2.0f, 0, 2, 2, 0, 1, 1.0f},
        {"modulo", kMod, 7.5f, 2.0f, 0, 1, 0, 1, 1.5f},
        {"modulo of a negative is floored", kMod, -0.5f, 2.0f, 0, 1, 0, 1, 1.5f},
        {"modulo by a negative", kMod, 7.5f, -2.0f, 0, 1, 0, 1, -0.5f},
        {"modulo, exact multiple", kMod, -4.0f, 2.0f, 0, 1, 0, 1, 0.0f},
        {"modulo by zero", kMod, 7.5f, 0.0f, 0, 1, 0, 1, 0.0f},
        {"absolute", kAbs, -2.25f, 9.0f, 0, 1, 0, 1, 2.25f},
    };
    mock::Instance node(Colors(), "Math", "Float", QM_OUTPUT_BUMP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One node serves the whole table and keeps its values between rows, so each row writes
        // all seven controls. A row that skipped the ranges would inherit them from the row
        // before.
        node.SetInt("Operation", c.op);
        node.Set("A", c.a);
        node.Set("B", c.b);
        node.Set("In_Min", c.inMin);
        node.Set("In_Max", c.inMax);
        node.Set("Out_Min", c.outMin);
        node.Set("Out_Max", c.outMax);
        // No control is linked, so the point has no influence on the answer. The tolerance is
        // absolute and leaves room for float rounding in the powers and divisions.
        EXPECT_NEAR(node.EvaluateValue({0, 0, 0}), c.want, 1e-5f);
    }
}

TEST(MathComponents, EditorsSeeTheControlsTheOperationUses) {
    mock::Instance node(Colors(), "Math", "Float", QM_OUTPUT_BUMP);
    // The controls expected to be enabled beside A. The two ends of a range are used together, so
    // one flag stands for In_Min and In_Max and another for Out_Min and Out_Max.
    struct Shown {
        int32_t op;
        bool b, in, out;
    };
    // Remap is the one operation here that needs an output range, clamp and smooth step need the
    // input range alone, and absolute needs nothing but A.
    for (const Shown& s : {Shown{kAdd, true, false, false}, Shown{kRemap, false, true, true},
                           Shown{kClamp, false, true, false}, Shown{kSmooth, false, true, false},
                           Shown{kAbs, false, false, false}, Shown{kMod, true, false, false}}) {
        SCOPED_TRACE(s.op);
        // SetInt also tells the component of the change, and the enabled flags read below depend
        // on that update.
        node.SetInt("Operation", s.op);
        EXPECT_TRUE(node["A"].enabled);
        EXPECT_EQ(node["B"].enabled, s.b);
        EXPECT_EQ(node["In_Min"].enabled, s.in);
        EXPECT_EQ(node["In_Max"].enabled, s.in);
        EXPECT_EQ(node["Out_Min"].enabled, s.out);
        EXPECT_EQ(node["Out_Max"].enabled, s.out);
    }
}

// A float result leaves 0 to 1 only on bump nodes.
TEST(MathComponents, PercentAndColourNodesClampTheResult) {
    // 0.25 - 0.5 is -0.25, which a percent node must raise to 0.
    mock::Instance percent(Colors(), "Math", "Float", QM_OUTPUT_PERCENT);
    percent.SetInt("Operation", kSub);
    percent.Set("A", 0.25f);
    percent.Set("B", 0.5f);
    EXPECT_EQ(percent.EvaluateValue({0, 0, 0}), 0.0f);
    // A still holds 0.25 from above, so the sum is 2.25 and is cut to 1.
    percent.SetInt("Operation", kAdd);
    percent.Set("B", 2.0f);
    EXPECT_EQ(percent.EvaluateValue({0, 0, 0}), 1.0f);
    // 0.5 * 0.5 is already inside the range; what counts here is that a single float fills all
    // three channels alike.
    mock::Instance color(Colors(), "Math", "Float", QM_OUTPUT_COLOR);
    color.SetInt("Operation", kMul);
    color.Set("A", 0.5f);
    color.Set("B", 0.5f);
    ExpectColor(color.Evaluate({0, 0, 0}), {0.25f, 0.25f, 0.25f});
}

TEST(MathComponents, PercentOperandsAreFractionsAndTakeLinks) {
    // A bump output leaves the result unclamped, which the sum of 1.25 at the end needs.
    mock::Instance node(Colors(), "Math", "Percent", QM_OUTPUT_BUMP);
    EXPECT_EQ(node["A"].kind, QM_KIND_PERCENT);
    node.SetInt("Operation", kDiv);
    node.Set("A", 0.3f);
    // The link takes B from the sample's x, so the evaluated point picks the divisor: 0.3 / 0.6 =
    // 0.5, and x = 0 divides by zero.
    node.Link("B", [](const QMSampleRecord& s) { return QMColor{s.point.x, 0, 0}; });
    EXPECT_NEAR(node.EvaluateValue({0.6f, 0, 0}), 0.5f, 1e-6f);
    EXPECT_EQ(node.EvaluateValue({0.0f, 0, 0}), 0.0f);  // divide by zero
    // An operand beyond 0 to 1 is clamped as it is read.
    node.SetInt("Operation", kAdd);
    // B is still linked and reads 0.25. A counts as 1, so the sum is 1.25; an unclamped A would
    // give 1.75.
    node.Set("A", 1.5f);
    EXPECT_NEAR(node.EvaluateValue({0.25f, 0, 0}), 1.25f, 1e-6f);
}

TEST(MathComponents, ColourWorksPerChannel) {
    mock::Instance node(Colors(), "Math", "Color", QM_OUTPUT_COLOR);
    node.SetColor("A", {0.2f, 0.5f, 0.9f});
    node.SetColor("B", {0.4f, 0.0f, 0.4f});
    struct ColorCase {
        int32_t op;
        QMColor want;
    };
    // Each channel is worked out alone and then clamped: adding blue gives 0.9 + 0.4 = 1.3, cut to
    // 1, and dividing it gives 2.25, cut likewise. The zero in B's green makes only green 0 under
    // division and modulo, while red and blue keep their answers.
    for (const ColorCase& c : {ColorCase{kAdd, {0.6f, 0.5f, 1.0f}},  // blue clamped
                               ColorCase{kSub, {0.0f, 0.5f, 0.5f}},  // red clamped
                               ColorCase{kDiv, {0.5f, 0.0f, 1.0f}},  // green by zero
                               ColorCase{kMod, {0.2f, 0.0f, 0.1f}},  // green by zero
                               ColorCase{kMax, {0.4f, 0.5f, 0.9f}}}) {
        SCOPED_TRACE(c.op);
        node.SetInt("Operation", c.op);
        ExpectColor(node.Evaluate({0, 0, 0}), c.want, 1e-6f);
    }
    // Mapping 0..1 onto 1..0 turns each channel into 1 - A, so 0.2 becomes 0.8. B is still set but
    // takes no part.
    node.SetInt("Operation", kRemap);
    node.Set("In_Min", 0.0f);
    node.Set("In_Max", 1.0f);
    node.Set("Out_Min", 1.0f);
    node.Set("Out_Max", 0.0f);
    ExpectColor(node.Evaluate({0, 0, 0}), {0.8f, 0.5f, 0.1f}, 1e-6f);
    // On a percent node: the result's value, its largest channel.
    mock::Instance percent(Colors(), "Math", "Color", QM_OUTPUT_PERCENT);
    // The channel products are 0.08, 0 and 0.36, and the largest is the answer.
    percent.SetColor("A", {0.2f, 0.5f, 0.9f});
    percent.SetColor("B", {0.4f, 0.0f, 0.4f});
    percent.SetInt("Operation", kMul);
    EXPECT_NEAR(percent.EvaluateValue({0, 0, 0}), 0.36f, 1e-6f);
}

}  // namespace
