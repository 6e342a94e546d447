// The per-cell components (Bricks_Cells, Checker_Cells, Cellular_Cells) and
// Cell_Offset: which points share a cell, how the cells agree with the
// patterns they come from, and what Cell_Offset does to its input's point.

#include <gtest/gtest.h>

#include <cmath>

#include "common/noise.h"
#include "tests/plugins/plugin_fixture.h"

namespace {

using plugtest::ExpectColor;
using plugtest::Plugin;

mock::Library& Patterns() {
    return Plugin("quintrel_patterns.dll");
}
mock::Library& Noise() {
    return Plugin("quintrel_noise.dll");
}
mock::Library& Space() {
    return Plugin("quintrel_space.dll");
}

QMColor WherePoint(const QMSampleRecord& s) {
    return {s.point.x, s.point.y, s.point.z};
}

// Bricks of 0.25 by 0.1, each row moved by half a brick.
TEST(CellComponents, BricksCellsFollowTheBricksAndTheirColourVariation) {
    mock::Instance cells(Patterns(), "Patterns", "Bricks_Cells", QM_OUTPUT_PERCENT);
    auto at = [&](float x, float y) { return cells.EvaluateValue({x, y, 0}); };
    // Row 0 runs from x = 0 by whole bricks; row 1 starts 0.125 to the left.
    EXPECT_EQ(at(0.01f, 0.05f), at(0.24f, 0.01f));
    EXPECT_NE(at(0.24f, 0.05f), at(0.26f, 0.05f));
    EXPECT_NE(at(0.1f, 0.15f), at(0.13f, 0.15f));
    EXPECT_EQ(at(0.13f, 0.15f), at(0.37f, 0.19f));
    EXPECT_NE(at(0.1f, 0.05f), at(0.1f, 0.15f));

    // The random value is the one that varies a brick's colour: with a
    // brick colour of 0.5, variation 1 and black mortar of width 0, Bricks
    // answers it in every channel.
    mock::Instance bricks(Patterns(), "Patterns", "Bricks", QM_OUTPUT_COLOR);
    bricks.SetColor("Color_Brick", {0.5f, 0.5f, 0.5f});
    bricks.SetColor("Color_Mortar", {0, 0, 0});
    bricks.Set("Mortar", 0.0f);
    bricks.Set("Variation", 1.0f);
    for (mock::Instance* node : {&bricks, &cells}) {
        node->Set("Brick_Width", 0.3f);
        node->Set("Row_Offset", 0.25f);
        node->SetInt("Seed", 9);
    }
    for (QMVec3 p : {QMVec3{0.1f, 0.05f, 0}, QMVec3{-2.3f, 0.77f, 0}, QMVec3{5.05f, -3.31f, 2}}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(bricks.Evaluate(p).g, cells.EvaluateValue(p));
    }
}

// The identifier is a whole number on bump nodes and that number over
// 65535 elsewhere; colour nodes mix Color_A and Color_B by the answer.
TEST(CellComponents, IdentifierAndRandomValueOnEveryKindOfNode) {
    mock::Instance bump(Patterns(), "Patterns", "Checker_Cells", QM_OUTPUT_BUMP);
    mock::Instance percent(Patterns(), "Patterns", "Checker_Cells", QM_OUTPUT_PERCENT);
    mock::Instance color(Patterns(), "Patterns", "Checker_Cells", QM_OUTPUT_COLOR);
    color.SetColor("Color_A", {0, 0, 1});
    color.SetColor("Color_B", {1, 0, 0});
    std::vector<float> seen;
    for (QMVec3 p : {QMVec3{0.1f, 0.1f, 0.1f}, QMVec3{0.3f, 0.1f, 0.1f}, QMVec3{-0.1f, 0.1f, 0.1f},
                     QMVec3{4.6f, -7.9f, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
        for (mock::Instance* node : {&bump, &percent, &color}) {
            node->SetInt("Output", 0);
        }
        const float random = percent.EvaluateValue(p);
        EXPECT_GE(random, 0.0f);
        EXPECT_LT(random, 1.0f);
        EXPECT_EQ(bump.EvaluateValue(p), random);
        ExpectColor(color.Evaluate(p), {random, 0, 1 - random});
        for (mock::Instance* node : {&bump, &percent, &color}) {
            node->SetInt("Output", 1);
        }
        const float id = bump.EvaluateValue(p);
        EXPECT_EQ(id, std::floor(id));
        EXPECT_GE(id, 0.0f);
        EXPECT_LE(id, 65535.0f);
        EXPECT_NE(id / 65535.0f, random);
        EXPECT_FLOAT_EQ(percent.EvaluateValue(p), id / 65535.0f);
        seen.push_back(id);
    }
    // Cubes of side 1/4: the first point's cube holds (0.24, 0.01, 0.2);
    // every other point is in a cube of its own.
    EXPECT_EQ(bump.EvaluateValue({0.24f, 0.01f, 0.2f}), seen[0]);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// A point belongs to the cell of its nearest feature point: with no jitter
// that is the unit cube it is in (the cells of Checker_Cells at scale 1);
// with jitter, a cell's own feature point is in that cell.
TEST(CellComponents, CellularCellsAreTheCellsOfTheNearestFeaturePoint) {
    mock::Instance cellular(Noise(), "Noise", "Cellular_Cells", QM_OUTPUT_BUMP);
    mock::Instance checker(Patterns(), "Patterns", "Checker_Cells", QM_OUTPUT_BUMP);
    checker.Set("Scale", 1.0f);
    for (mock::Instance* node : {&cellular, &checker}) {
        node->SetInt("Seed", 5);
    }
    for (int32_t output : {0, 1}) {
        cellular.SetInt("Output", output);
        checker.SetInt("Output", output);
        cellular.Set("Jitter", 0.0f);
        for (QMVec3 p :
             {QMVec3{0.3f, 0.4f, 0.6f}, QMVec3{-1.2f, 2.7f, 0.1f}, QMVec3{7.55f, -3.45f, -0.6f}}) {
            SCOPED_TRACE(testing::Message() << output << ": " << p.x << ", " << p.y);
            EXPECT_EQ(cellular.EvaluateValue(p), checker.EvaluateValue(p));
        }
        // With jitter, the nearest of the feature points of the cells around,
        // found by trying them all; many points of a line are nearest to a
        // feature point of a cell they are not in.
        cellular.Set("Jitter", 1.0f);
        int32_t elsewhere = 0;
        for (int32_t i = 0; i < 200; ++i) {
            const QMVec3 p{-2.0f + 0.0217f * static_cast<float>(i), 0.37f, -0.61f};
            const int32_t cx = static_cast<int32_t>(std::floor(p.x)), cy = 0, cz = -1;
            float best = 1e30f;
            QMVec3 centre{0, 0, 0};
            for (int32_t z = cz - 2; z <= cz + 2; ++z) {
                for (int32_t y = cy - 2; y <= cy + 2; ++y) {
                    for (int32_t x = cx - 2; x <= cx + 2; ++x) {
                        const QMVec3 f = qplug::CellFeaturePoint(x, y, z, 1.0f, 5);
                        const float d = std::hypot(p.x - f.x, p.y - f.y, p.z - f.z);
                        if (d < best) {
                            best = d;
                            centre = {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                      static_cast<float>(z) + 0.5f};
                        }
                    }
                }
            }
            elsewhere +=
                centre.x != static_cast<float>(cx) + 0.5f || centre.y != 0.5f || centre.z != -0.5f;
            SCOPED_TRACE(testing::Message() << output << ": " << p.x);
            EXPECT_EQ(cellular.EvaluateValue(p), checker.EvaluateValue(centre));
        }
        EXPECT_GT(elsewhere, 20);
    }
}

TEST(CellComponents, CellOffsetAtNoOffsetPassesTheSampleThrough) {
    plugtest::ExpectControls(
        Space(), "Space",
        {{"Cell_Offset", {"Input", "Cell", "Shift", "Turn", "Scale_Variation", "Seed"}}});
    mock::Instance node(Space(), "Space", "Cell_Offset", QM_OUTPUT_COLOR);
    EXPECT_FALSE(node["Input"].fixedKind);
    node.Link("Input", &WherePoint);
    node.Set("Shift", 0.0f);
    node.Set("Cell", 123.0f);
    ExpectColor(node.Evaluate({1, -2, 3}), {1, -2, 3}, 0.0f);
}

// Each transform on its own: the same for every point of one cell, within
// its bounds, and another one for another cell.
TEST(CellComponents, CellOffsetShiftsTurnsAndScalesByCell) {
    mock::Instance node(Space(), "Space", "Cell_Offset", QM_OUTPUT_COLOR);
    node.Link("Input", &WherePoint);
    const QMVec3 p{0.3f, -0.2f, 0.5f}, q{-1.1f, 0.4f, 2.0f};
    auto moved = [&](QMVec3 at, float cell) {
        node.Set("Cell", cell);
        const QMColor c = node.Evaluate(at);
        return QMVec3{c.r, c.g, c.b};
    };

    node.Set("Shift", 2.0f);
    const QMVec3 d{moved(p, 7).x - p.x, moved(p, 7).y - p.y, moved(p, 7).z - p.z};
    const QMVec3 e{moved(q, 7).x - q.x, moved(q, 7).y - q.y, moved(q, 7).z - q.z};
    for (float v : {d.x, d.y, d.z}) {
        EXPECT_LE(std::fabs(v), 2.0f);
    }
    ExpectColor({e.x, e.y, e.z}, {d.x, d.y, d.z}, 1e-5f);
    EXPECT_NE(moved(p, 8).x, moved(p, 7).x);
    // 0 and -0 are one cell; the seed draws other amounts.
    EXPECT_EQ(moved(p, 0.0f).x, moved(p, -0.0f).x);
    node.SetInt("Seed", 1);
    EXPECT_NE(moved(p, 7).x, p.x + d.x);

    node.Set("Shift", 0.0f);
    node.Set("Turn", 0.25f);
    auto angle = [](QMVec3 from, QMVec3 to) {
        return std::remainder(std::atan2(to.y, to.x) - std::atan2(from.y, from.x), 6.2831853f);
    };
    const QMVec3 tp = moved(p, 7), tq = moved(q, 7);
    EXPECT_NEAR(std::hypot(tp.x, tp.y), std::hypot(p.x, p.y), 1e-6f);
    EXPECT_EQ(tp.z, p.z);
    EXPECT_LE(std::fabs(angle(p, tp)), 0.25f * 6.2831853f + 1e-5f);
    EXPECT_GT(std::fabs(angle(p, tp)), 0.0f);
    EXPECT_NEAR(angle(q, tq), angle(p, tp), 1e-5f);

    node.Set("Turn", 0.0f);
    node.Set("Scale_Variation", 0.5f);
    const QMVec3 sp = moved(p, 7), sq = moved(q, 7);
    const float k = sp.z / p.z;
    EXPECT_GE(k, 0.5f);
    EXPECT_LE(k, 1.5f);
    EXPECT_NE(k, 1.0f);
    ExpectColor({sp.x, sp.y, sp.z}, {k * p.x, k * p.y, k * p.z}, 1e-6f);
    ExpectColor({sq.x, sq.y, sq.z}, {k * q.x, k * q.y, k * q.z}, 1e-6f);
}

// The cell is read where the sample came, before the point moves for the
// input; the point is put back after.
TEST(CellComponents, CellOffsetReadsTheCellAtTheSamplesOwnPoint) {
    mock::ClearLog();
    mock::Instance node(Space(), "Space", "Cell_Offset", QM_OUTPUT_COLOR);
    node.Link("Input", &WherePoint);
    QMVec3 readAt{0, 0, 0};
    node.Link("Cell", [&](const QMSampleRecord& s) {
        readAt = s.point;
        return QMColor{std::floor(s.point.x), 0, 0};
    });
    node.Set("Shift", 5.0f);
    const QMColor a = node.Evaluate({0.25f, 1.5f, -2.0f});
    EXPECT_EQ(readAt.x, 0.25f);
    EXPECT_EQ(readAt.y, 1.5f);
    EXPECT_EQ(readAt.z, -2.0f);
    const QMColor b = node.Evaluate({0.75f, 1.5f, -2.0f});
    EXPECT_NEAR(b.r - a.r, 0.5f, 1e-5f);  // one cell: one shift
    EXPECT_EQ(mock::Log().violations, std::vector<std::string>{});
}

}  // namespace
