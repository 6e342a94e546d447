/*
 * Checks the pattern library by evaluating its components in the mock host at points where the
 * answer can be worked by hand. Most tests use a percent node, which gives the bare pattern value
 * between 0 and 1, while the brick colours need a colour node. Noise, jitter and soft edges are
 * turned off or fixed where they would blur the expected number. Several expectations rest on the
 * components' default control values, so changing a default can fail a test here. Settings stay on
 * a node from one check to the next, which makes the order of steps within a test matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

mock::Library& Patterns() {
    return Plugin("quintrel_patterns.dll");
}

TEST(PatternComponents, CatalogueAndControls) {
    using Catalogue = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Compared in library order, so a new component has to be entered here at its own place in the
    // list.
    EXPECT_EQ(Patterns().Catalogue(),
              (Catalogue{{"Patterns",
                          {"Checker", "Bricks", "Stripes", "Waves", "Wood", "Marble", "Spots",
                           "Bricks_Cells", "Checker_Cells"}}}));
    const std::string a = "Color_A", b = "Color_B";
    plugtest::ExpectControls(
        Patterns(), "Patterns",
        {{"Checker", {a, b, "Scale"}},
         {"Bricks",
          {"Color_Brick", "Color_Mortar", "Brick_Width", "Brick_Height", "Mortar", "Row_Offset",
           "Bevel", "Variation", "Seed"}},
         {"Stripes", {a, b, "Frequency", "Axis", "Width", "Softness"}},
         {"Waves", {a, b, "Frequency", "Shape", "Amplitude", "Bend_Frequency", "Phase"}},
         {"Wood", {a, b, "Ring_Frequency", "Grain", "Grain_Scale", "Sharpness", "Seed"}},
         {"Marble",
          {a, b, "Frequency", "Turbulence", "Turbulence_Scale", "Octaves", "Vein_Sharpness",
           "Seed"}},
         {"Spots", {a, b, "Scale", "Radius", "Softness", "Jitter", "Seed"}},
         {"Bricks_Cells", {a, b, "Output", "Brick_Width", "Brick_Height", "Row_Offset", "Seed"}},
         {"Checker_Cells", {a, b, "Output", "Scale", "Seed"}}});
}

TEST(PatternComponents, CheckerRepeatsEveryTwoCellsAndAlternatesBetween) {
    mock::Instance node(Patterns(), "Patterns", "Checker", QM_OUTPUT_PERCENT);
    node.Set("Scale", 4.0f);  // cells of 0.25
    // The points lie inside their cells on both sides of zero, clear of the boundaries, so
    // rounding in the steps below cannot carry them into the wrong cell.
    for (QMVec3 p :
         {QMVec3{0.1f, 0.1f, 0.1f}, QMVec3{-0.3f, 0.6f, 0.02f}, QMVec3{5.1f, -2.2f, 1.3f}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        const float v = node.EvaluateValue(p);
        EXPECT_TRUE(v == 0.0f || v == 1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            // A step of two cells (0.5) along one axis must bring the same colour back, and a step
            // of one cell (0.25) must flip it. Each axis is tried alone from the same start.
            QMVec3 period = p, neighbour = p;
            (&period.x)[axis] += 0.5f;
            (&neighbour.x)[axis] += 0.25f;
            EXPECT_EQ(node.EvaluateValue(period), v);
            EXPECT_EQ(node.EvaluateValue(neighbour), 1.0f - v);
        }
    }
    EXPECT_EQ(node.EvaluateValue({0.1f, 0.1f, 0.1f}), 0.0f);
    // -0.1 * 4 is -0.4, which lies in cell -1, so the cell sum is odd. Rounding toward zero would
    // put it in cell 0 and make the two cells beside the origin the same.
    EXPECT_EQ(node.EvaluateValue({-0.1f, 0.1f, 0.1f}), 1.0f);
}

TEST(PatternComponents, BricksMortarSitsOnTheJointsOfOffsetRows) {
    // Bricks 0.25 x 0.1, mortar 0.01 (0.005 each side of a joint), rows offset
    // by half a brick.
    mock::Instance node(Patterns(), "Patterns", "Bricks", QM_OUTPUT_PERCENT);
    struct Case {
        const char* what;
        float x, y, value;
    };
    // Odd rows have their joints at 0.125 plus whole bricks, even rows at multiples of 0.25. Row
    // -1 counts as odd, so x = -0.125 is a joint there and -0.25 is the middle of a brick. The
    // pair 0.004 and 0.006 brackets the mortar's edge at 0.005.
    const Case cases[] = {
        {"brick centre", 0.125f, 0.05f, 1},
        {"vertical joint, row 0", 0.0f, 0.05f, 0},
        {"just inside the mortar", 0.004f, 0.05f, 0},
        {"just inside the brick", 0.006f, 0.05f, 1},
        {"horizontal joint", 0.125f, 0.1f, 0},
        {"row 1 over a row-0 joint", 0.0f, 0.15f, 1},
        {"row 1 joint, half a brick along", 0.125f, 0.15f, 0},
        {"negative side", -0.125f, -0.05f, 0},  // row -1 is offset too
        {"negative side, brick", -0.25f, -0.05f, 1},
    };
    // No control has been set yet, so the sizes are the component's defaults. The exact comparison
    // works because without a bevel the value jumps straight from 0 to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(node.EvaluateValue({c.x, c.y, 0.3f}), c.value);
    }
    // Periodic: one brick along x, two rows along y.
    for (QMVec3 p : {QMVec3{0.03f, 0.02f, 0}, QMVec3{0.2f, 0.17f, 0}, QMVec3{0.004f, 0.31f, 0}}) {
        const float v = node.EvaluateValue(p);
        EXPECT_EQ(node.EvaluateValue({p.x + 0.25f, p.y, 0}), v);
        // Two rows of 0.1 are needed because the next row is shifted by half a brick; only the row
        // after it lines up again.
        EXPECT_EQ(node.EvaluateValue({p.x, p.y + 0.2f, 0}), v);
    }
    // A bevel of 0.02: half way up it the value is a half.
    node.Set("Bevel", 0.02f);
    // The bevel starts where the mortar ends, at 0.005, so x = 0.015 is 0.01 into a slope of 0.02.
    // The brick's centre lies beyond the slope and keeps its full 1.
    EXPECT_NEAR(node.EvaluateValue({0.015f, 0.05f, 0}), 0.5f, 1e-5f);
    EXPECT_EQ(node.EvaluateValue({0.125f, 0.05f, 0}), 1.0f);
}

TEST(PatternComponents, BrickColoursVaryPerBrickOnly) {
    mock::Instance node(Patterns(), "Patterns", "Bricks", QM_OUTPUT_COLOR);
    node.SetColor("Color_Brick", {0.5f, 0.5f, 0.5f});
    node.SetColor("Color_Mortar", {1.0f, 1.0f, 1.0f});
    // x = 0 is a joint of row 0, and the mortar shows its own colour without variation.
    ExpectColor(node.Evaluate({0.0f, 0.05f, 0}), {1, 1, 1});
    // One brick: one colour; the next brick: another.
    const QMColor first = node.Evaluate({0.05f, 0.03f, 0});
    // Both points lie in row 0 between x = 0 and 0.25, hence in one brick, while x = 0.3 is in its
    // neighbour.
    ExpectColor(node.Evaluate({0.2f, 0.07f, 0}), first);
    EXPECT_NE(node.Evaluate({0.3f, 0.05f, 0}).r, first.r);
    // The default variation may move red by at most 0.1 from the 0.5 that was set; the small extra
    // allows for rounding.
    EXPECT_NEAR(first.r, 0.5f, 0.1f + 1e-6f);
    node.Set("Variation", 0.0f);
    ExpectColor(node.Evaluate({0.3f, 0.05f, 0}), {0.5f, 0.5f, 0.5f});
}

TEST(PatternComponents, StripesAndWavesAtChosenPoints) {
    mock::Instance stripes(Patterns(), "Patterns", "Stripes", QM_OUTPUT_PERCENT);
    stripes.Set("Softness", 0.0f);
    // Width is a share of the period, so the stripe is 0.25 * 0.25 = 0.0625 wide.
    stripes.Set("Width", 0.25f);  // period 0.25 at frequency 4: 1 on [0, 1/16)
    struct Case {
        int32_t axis;
        QMVec3 p;
        float value;
    };
    // Positions wrap into one period: 0.26 becomes 0.01 and -0.2 becomes 0.05, both inside the
    // stripe. The axis 1 row has x = 0.07, which would give 0 if the component still read x.
    for (const Case& c :
         {Case{0, {0.01f, 5, 5}, 1}, Case{0, {0.07f, 0, 0}, 0}, Case{0, {0.26f, 0, 0}, 1},
          Case{0, {-0.2f, 0, 0}, 1}, Case{1, {0.07f, 0.01f, 0}, 1}, Case{2, {0, 0, 0.1f}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.axis << " " << c.p.x << " " << c.p.y << " " << c.p.z);
        stripes.SetInt("Axis", c.axis);
        EXPECT_EQ(stripes.EvaluateValue(c.p), c.value);
    }
    // Soft edges rise through a half at half the softness.
    stripes.SetInt("Axis", 0);
    // Softness is also a share of the period: 0.1 * 0.25 = 0.025, and x = 0.0125 is half of that.
    stripes.Set("Softness", 0.1f);
    EXPECT_NEAR(stripes.EvaluateValue({0.0125f, 0, 0}), 0.5f, 1e-4f);

    // At the defaults a crest lies at x = 0 and a trough at 0.125. Phase counts in whole cycles,
    // so 0.5 puts a trough at 0.
    mock::Instance waves(Patterns(), "Patterns", "Waves", QM_OUTPUT_PERCENT);
    EXPECT_NEAR(waves.EvaluateValue({0, 3, 1}), 1.0f, 1e-6f);
    EXPECT_NEAR(waves.EvaluateValue({0.125f, 3, 1}), 0.0f, 1e-6f);
    waves.Set("Phase", 0.5f);
    EXPECT_NEAR(waves.EvaluateValue({0, 3, 1}), 0.0f, 1e-6f);
    waves.SetInt("Shape", 1);  // rings: the same at the same radius
    // Rings are measured in the xy plane: both points have radius 0.3, and the differing z must
    // not matter.
    EXPECT_NEAR(waves.EvaluateValue({0.3f, 0, 0}), waves.EvaluateValue({0, -0.3f, 2}), 1e-5f);
}

TEST(PatternComponents, WoodRingsAndMarbleVeinsWithoutNoise) {
    mock::Instance wood(Patterns(), "Patterns", "Wood", QM_OUTPUT_PERCENT);
    wood.Set("Grain", 0.0f);
    // The rings run round the z axis, 8 to a unit of radius: 0.25 * 8 = 2 is whole and gives 0,
    // while 0.3125 * 8 = 2.5 gives 1.
    EXPECT_NEAR(wood.EvaluateValue({0.25f, 0, 0}), 0.0f, 1e-5f);    // ring at r = 2 / 8
    EXPECT_NEAR(wood.EvaluateValue({0, 0.3125f, 7}), 1.0f, 1e-5f);  // half way between
    // (0.3, 0.4) and (0.5, 0) share the radius 0.5, so they match without grain. Once grain is on
    // it disturbs the rings by position and the same pair must differ.
    EXPECT_NEAR(wood.EvaluateValue({0.3f, 0.4f, 0}), wood.EvaluateValue({0.5f, 0, -3}), 1e-5f);
    wood.Set("Grain", 0.5f);
    EXPECT_NE(wood.EvaluateValue({0.3f, 0.4f, 0}), wood.EvaluateValue({0.5f, 0, -3}));

    mock::Instance marble(Patterns(), "Patterns", "Marble", QM_OUTPUT_PERCENT);
    // Without turbulence the veins are flat sheets across x, so changing y and z leaves the value
    // exactly the same.
    marble.Set("Turbulence", 0.0f);
    EXPECT_NEAR(marble.EvaluateValue({0.5f, 2, -1}), 1.0f, 1e-5f);  // a vein every 1 / 2
    EXPECT_NEAR(marble.EvaluateValue({0.25f, 0, 0}), 0.0f, 1e-5f);
    EXPECT_EQ(marble.EvaluateValue({0.1f, 0, 0}), marble.EvaluateValue({0.1f, 9, -4}));
}

TEST(PatternComponents, SpotsAroundRegularFeaturePoints) {
    mock::Instance spots(Patterns(), "Patterns", "Spots", QM_OUTPUT_PERCENT);
    // No jitter and a scale of 1 put a feature point at (0.5, 0.5, 0.5), with the origin
    // sqrt(0.75) away, far outside the radius.
    spots.Set("Jitter", 0.0f);
    spots.Set("Scale", 1.0f);
    spots.Set("Radius", 0.3f);
    spots.Set("Softness", 0.1f);
    EXPECT_EQ(spots.EvaluateValue({0.5f, 0.5f, 0.5f}), 1.0f);
    EXPECT_EQ(spots.EvaluateValue({0, 0, 0}), 0.0f);
    // The soft edge runs inward from the radius, from 0.3 down to 0.2, so a distance of 0.25 falls
    // in its middle.
    EXPECT_NEAR(spots.EvaluateValue({0.75f, 0.5f, 0.5f}), 0.5f, 1e-5f);  // F1 0.25: mid-edge
}

}  // namespace
