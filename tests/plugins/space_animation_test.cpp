/*
 * Checks components that change where or when something is evaluated. Inputs are linked to a
 * producer that returns its own point as the colour, so the result shows directly where the
 * component sampled it; the animated components are driven by writing the mock node's frame. Where
 * a test reads the mock host's violations, it clears the log before its own calls, so that only
 * those calls are judged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/noise.h"
#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

mock::Library& Space() {
    return Plugin("quintrel_space.dll");
}
mock::Library& Animation() {
    return Plugin("quintrel_animation.dll");
}

// A producer that answers the point it is evaluated at.
QMColor WherePoint(const QMSampleRecord& s) {
    return {s.point.x, s.point.y, s.point.z};
}

TEST(SpaceComponents, WarpEvaluatesItsInputAtTheDisplacedPoint) {
    plugtest::ExpectControls(Space(), "Space",
                             {{"Warp", {"Input", "Amount", "Scale", "Octaves", "Seed"}}});
    mock::ClearLog();
    mock::Instance node(Space(), "Space", "Warp", QM_OUTPUT_COLOR);
    EXPECT_FALSE(node["Input"].fixedKind);  // follows the node on conversion
    ExpectColor(node.Evaluate({1, 2, 3}), {0.5f, 0.5f, 0.5f});
    node.Link("Input", &WherePoint);
    node.Set("Amount", 0.0f);
    ExpectColor(node.Evaluate({1, 2, 3}), {1, 2, 3});

    node.Set("Amount", 0.3f);
    node.Set("Scale", 2.0f);
    node.SetInt("Seed", 4);
    for (QMVec3 p : {QMVec3{0.3f, -1.2f, 0.7f}, QMVec3{5.5f, 0.25f, -2.0f}}) {
        // Repeats the displacement by hand: the point times Scale, the noise with Seed 4, then
        // Amount times the result.
        const QMVec3 d = qplug::FbmVector({p.x * 2, p.y * 2, p.z * 2}, {3, 2, 0.5f, 0}, 4);
        // A displacement of zero would let a component that ignores the noise pass.
        ASSERT_GT(std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z), 0.0f);
        ExpectColor(node.Evaluate(p), {p.x + 0.3f * d.x, p.y + 0.3f * d.y, p.z + 0.3f * d.z},
                    1e-5f);
    }
    // The mock host checks that the point was put back after every call.
    EXPECT_EQ(mock::Log().violations, std::vector<std::string>{});
}

TEST(AnimationComponents, FrameWaveFollowsTheFrameAndItsTrigger) {
    plugtest::ExpectControls(
        Animation(), "Animation",
        {{"Frame_Wave", {"Color_A", "Color_B", "Period", "Phase", "Shape", "Trigger"}},
         {"Drift", {"Input", "Velocity_X", "Velocity_Y", "Velocity_Z", "Trigger"}}});
    mock::Instance node(Animation(), "Animation", "Frame_Wave", QM_OUTPUT_PERCENT);
    EXPECT_EQ(node.node().source, 3);  // a generator
    struct Case {
        int32_t shape;
        float frame, value;
    };
    // The default period is 24 frames: frame 30 stands where frame 6 does, and frame -6 where 18
    // does, so the wave must wrap on both sides of zero.
    const Case cases[] = {
        {0, 0, 0},     {0, 12, 1},     {0, 24, 0},    {0, 30, 0.5f}, {0, -6, 0.5f},
        {1, 6, 0.25f}, {1, 30, 0.25f}, {2, 18, 0.5f}, {3, 6, 1},     {3, 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " @" << c.frame);
        node.SetInt("Shape", c.shape);
        node.node().frame = c.frame;
        EXPECT_NEAR(node.EvaluateValue({0, 0, 0}), c.value, 1e-5f);
    }
    node.SetInt("Shape", 1);
    node.node().frame = 6;
    node.Set("Phase", 0.5f);
    EXPECT_NEAR(node.EvaluateValue({0, 0, 0}), 0.75f, 1e-5f);
    node.Link("Trigger", [](const QMSampleRecord&) { return QMColor{0.5f, 0, 0}; });
    // The trigger scales the wave: 0.75 * 0.5 = 0.375.
    EXPECT_NEAR(node.EvaluateValue({0, 0, 0}), 0.375f, 1e-5f);
}

TEST(AnimationComponents, DriftMovesItsInputWithTheFrames) {
    mock::ClearLog();
    mock::Instance node(Animation(), "Animation", "Drift", QM_OUTPUT_COLOR);
    node.Link("Input", &WherePoint);
    node.Set("Velocity_Y", -0.5f);
    node.node().frame = 10;
    // The input is sampled at the point less velocity times frame: y is 1 + 0.5 * 10 = 6, and x is
    // 0.9 through a default Velocity_X of 0.01.
    ExpectColor(node.Evaluate({1, 1, 1}), {0.9f, 6.0f, 1.0f}, 1e-5f);
    node.Set("Trigger", 0.0f);
    ExpectColor(node.Evaluate({1, 1, 1}), {1, 1, 1});
    EXPECT_EQ(mock::Log().violations, std::vector<std::string>{});
}

}  // namespace
