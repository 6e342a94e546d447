// The colour ramp against values worked by hand: each interpolation on a
// three-stop ramp, and the edges (one stop, stops out of order, two stops
// at one position, inputs outside the stops).

#include <gtest/gtest.h>

#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

constexpr QMColor kBlack{0, 0, 0};
constexpr QMColor kRed{1, 0, 0};
constexpr QMColor kBlue{0, 0, 1};
constexpr QMColor kWhite{1, 1, 1};

mock::Library& Colors() {
    return Plugin("quintrel_color.dll");
}

struct Stop {
    float position;
    QMColor color;
};

// A ramp node with these stops, numbered in the order given.
std::unique_ptr<mock::Instance> MakeRamp(const std::vector<Stop>& stops,
                                         int32_t output = QM_OUTPUT_COLOR) {
    auto node = std::make_unique<mock::Instance>(Colors(), "Color", "Ramp", output);
    node->SetInt("Stops", static_cast<int32_t>(stops.size()));
    for (size_t k = 0; k < stops.size(); ++k) {
        node->Set("Position_" + std::to_string(k + 1), stops[k].position);
        node->SetColor("Color_" + std::to_string(k + 1), stops[k].color);
    }
    return node;
}

QMColor At(mock::Instance& node, float input) {
    node.Set("Input", input);
    return node.Evaluate({0, 0, 0});
}

TEST(ColorRamp, ControlsAndDefaults) {
    mock::Instance node(Colors(), "Color", "Ramp", QM_OUTPUT_COLOR);
    std::vector<std::string> names;
    for (const mock::Control& c : node.node().controls) {
        names.push_back(c.name);
        EXPECT_TRUE(c.linkable) << c.name;
    }
    ASSERT_EQ(names.size(), 5u + 32u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7),
              (std::vector<std::string>{"Interpolation", "Input_Kind", "Input", "Input_Float",
                                        "Stops", "Position_1", "Color_1"}));
    EXPECT_EQ(names.back(), "Color_16");
    // Black to white by default, linear; only the stops in use are shown.
    ExpectColor(At(node, 0.25f), {0.25f, 0.25f, 0.25f});
    EXPECT_TRUE(node["Color_2"].enabled);
    EXPECT_FALSE(node["Position_3"].enabled);
    EXPECT_FALSE(node["Input_Float"].enabled);
    node.SetInt("Stops", 4);
    EXPECT_TRUE(node["Position_4"].enabled);
    EXPECT_FALSE(node["Color_5"].enabled);
    // Extra stops wait at the end in white: nothing changes.
    ExpectColor(At(node, 0.25f), {0.25f, 0.25f, 0.25f});
    node.SetInt("Input_Kind", 1);
    EXPECT_TRUE(node["Input_Float"].enabled);
    EXPECT_FALSE(node["Input"].enabled);
}

// Black at 0, red at 0.5, white at 1.
TEST(ColorRamp, EachInterpolationOnThreeStops) {
    auto node = MakeRamp({{0.0f, kBlack}, {0.5f, kRed}, {1.0f, kWhite}});
    struct Case {
        int32_t mode;
        float input;
        QMColor want;
    };
    // B-spline weights at u = 1/2: 1/48, 23/48, 23/48, 1/48; at u = 0: 1/6,
    // 4/6, 1/6. The phantom point before black is black reflected through
    // red, (-1, 0, 0); the one after white is (1, 2, 2).
    const Case cases[] = {
        {0, 0.0f, kBlack},
        {0, 0.25f, kBlack},
        {0, 0.5f, kRed},
        {0, 0.99f, kRed},
        {0, 1.0f, kWhite},
        {1, 0.25f, {0.5f, 0, 0}},
        {1, 0.75f, {1, 0.5f, 0.5f}},
        {1, 0.125f, {0.25f, 0, 0}},
        {2, 0.125f, {0.15625f, 0, 0}},
        {2, 0.25f, {0.5f, 0, 0}},
        {2, 0.875f, {1, 0.84375f, 0.84375f}},
        {3, 0.0f, kBlack},
        {3, 0.25f, {23.0f / 48, 1.0f / 48, 1.0f / 48}},
        {3, 0.5f, {5.0f / 6, 1.0f / 6, 1.0f / 6}},
        {3, 1.0f, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.input);
        node->SetInt("Interpolation", c.mode);
        ExpectColor(At(*node, c.input), c.want, 1e-6f);
    }
}

TEST(ColorRamp, OneStopIsOneColourEverywhere) {
    const QMColor c{0.2f, 0.4f, 0.6f};
    auto node = MakeRamp({{0.3f, c}});
    for (int32_t mode = 0; mode < 4; ++mode) {
        node->SetInt("Interpolation", mode);
        for (float input : {0.0f, 0.3f, 0.7f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << input);
            ExpectColor(At(*node, input), c);
        }
    }
}

TEST(ColorRamp, StopsOutOfOrderAreTakenInPositionOrder) {
    auto ordered = MakeRamp({{0.0f, kBlack}, {0.5f, kRed}, {1.0f, kWhite}});
    auto shuffled = MakeRamp({{1.0f, kWhite}, {0.0f, kBlack}, {0.5f, kRed}});
    for (int32_t mode = 0; mode < 4; ++mode) {
        ordered->SetInt("Interpolation", mode);
        shuffled->SetInt("Interpolation", mode);
        for (float input : {0.0f, 0.2f, 0.5f, 0.6f, 0.9f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << input);
            ExpectColor(At(*shuffled, input), At(*ordered, input));
        }
    }
}

// Two stops at 0.5 make a hard edge: below it the ramp runs towards the
// first of them (by number), from it on it starts at the second.
TEST(ColorRamp, StopsAtOnePositionMakeAHardEdge) {
    auto node = MakeRamp({{0.0f, kBlack}, {0.5f, kRed}, {0.5f, kBlue}, {1.0f, kWhite}});
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        node->SetInt("Interpolation", mode);
        ExpectColor(At(*node, 0.4999f), kRed, 1e-3f);
        ExpectColor(At(*node, 0.5f), kBlue);
        ExpectColor(At(*node, 0.75f), {0.5f, 0.5f, 1.0f}, 1e-6f);
    }
    node->SetInt("Interpolation", 0);
    ExpectColor(At(*node, 0.4999f), kBlack);
    ExpectColor(At(*node, 0.5f), kBlue);
    // The same pair numbered the other way round swaps the sides.
    auto swapped = MakeRamp({{0.0f, kBlack}, {0.5f, kBlue}, {0.5f, kRed}, {1.0f, kWhite}});
    ExpectColor(At(*swapped, 0.5f), kRed);
    // Every stop at one position: the last by number from there on, the first below.
    auto all = MakeRamp({{0.5f, kRed}, {0.5f, kBlue}});
    for (int32_t mode = 0; mode < 4; ++mode) {
        all->SetInt("Interpolation", mode);
        ExpectColor(At(*all, 0.2f), kRed);
        ExpectColor(At(*all, 0.5f), kBlue);
    }
}

TEST(ColorRamp, InputsOutsideTheStopsHoldTheEndColours) {
    auto node = MakeRamp({{0.2f, kRed}, {0.8f, kBlue}});
    for (int32_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        node->SetInt("Interpolation", mode);
        ExpectColor(At(*node, 0.1f), kRed);
        ExpectColor(At(*node, 0.9f), kBlue);
    }
    // A float input runs past 0 and 1; a percent input is clamped to them.
    node->SetInt("Interpolation", 1);
    node->SetInt("Input_Kind", 1);
    for (const auto& [input, want] :
         {std::pair{-3.0f, kRed}, std::pair{0.5f, QMColor{0.5f, 0, 0.5f}},
          std::pair{7.5f, kBlue}}) {
        SCOPED_TRACE(input);
        node->Set("Input_Float", input);
        ExpectColor(node->Evaluate({0, 0, 0}), want, 1e-6f);
    }
    auto wide = MakeRamp({{0.0f, kBlack}, {1.0f, kWhite}});
    ExpectColor(At(*wide, 1.5f), kWhite);
    ExpectColor(At(*wide, -0.5f), kBlack);
}

TEST(ColorRamp, LinkedInputAndPercentNodes) {
    auto node = MakeRamp({{0.0f, kBlack}, {1.0f, {1.0f, 0.5f, 0.0f}}}, QM_OUTPUT_PERCENT);
    node->Link("Input", [](const QMSampleRecord& s) { return QMColor{s.point.x, 0, 0}; });
    // A percent node answers the colour's value (its largest channel).
    EXPECT_NEAR(node->EvaluateValue({0.4f, 0, 0}), 0.4f, 1e-6f);
    // A linked stop colour is read at the sample too.
    node->Link("Color_2", [](const QMSampleRecord& s) { return QMColor{0, s.point.y, 0}; });
    EXPECT_NEAR(node->EvaluateValue({0.5f, 0.8f, 0}), 0.4f, 1e-6f);
}

}  // namespace
