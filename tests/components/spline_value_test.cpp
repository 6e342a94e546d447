/*
 * Checks SplineValue from three sides: the value it gives at any x, the upkeep of its points and
 * handles, and its text form. Most tests build a curve through Make, which sets the mode first and
 * then adds points, and compare the result with numbers worked out by hand. The handle rules tie
 * the sides together, since adding points, changing mode and remapping all alter what evaluation
 * returns. The text tests run on the message fixture, because reading reports bad lines as
 * messages and carries on.
 */
#include "components/spline_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fileformat/message_fixture.h"

namespace {

// Short form of a point for brace lists: {0, 0} leaves both straight flags false, {1, 1, true,
// false} sets the in flag only.
struct P {
    float x;
    float y;
    bool in = false;
    bool out = false;
};

// The mode is set before the points go in, so in REPEAT the two ends are brought to one y while
// points are added. A point that is refused fails the calling test here.
SplineValue Make(int32_t mode, const std::vector<P>& points) {
    SplineValue spline;
    spline.SetMode(mode);
    for (const P& p : points) {
        SplinePoint point;
        point.x = p.x;
        point.y = p.y;
        point.inStraight = p.in;
        point.outStraight = p.out;
        EXPECT_TRUE(spline.AddPoint(&point));
    }
    return spline;
}

// Returns the y values in stored order, which also shows how the points were sorted.
std::vector<float> Ys(const SplineValue& spline) {
    std::vector<float> ys;
    for (const SplinePoint& p : spline.Points()) {
        ys.push_back(p.y);
    }
    return ys;
}

// ---- evaluation ------------------------------------------------------------

// Three curves whose values are easy to work out by hand:
// - HOLD (0,0) (1,1): the handles lie on the line, a third of the way short
//   of one third (0.333), so x = 0.25 reads a little under 0.25;
// - MIRROR (0,0) (1,1): mirrored end points give flat end handles, so inside
//   the curve is 3t^2 - 2t^3;
// - REPEAT (0,0) (0.25,1) (1,0): every handle is flat, so each segment runs
//   3t^2 - 2t^3 between its ends (0.75 reads 7/27, 0.5 reads 20/27).
TEST(SplineEvaluateTest, EachEndModeBeforeInsideAndAfterThePoints) {
    // Inside a span the curve is a cubic with t as the fraction of the span. HOLD at 0.25 has
    // handle heights 0.333 and 0.667: 3 * 0.333 * 0.25 * 0.5625 + 3 * 0.667 * 0.0625 * 0.75 +
    // 0.015625 = 0.24990625.
    const SplineValue hold = Make(SplineValue::kHold, {{0, 0}, {1, 1}});
    const SplineValue mirror = Make(SplineValue::kMirror, {{0, 0}, {1, 1}});
    const SplineValue repeat = Make(SplineValue::kRepeat, {{0, 0}, {0.25f, 1}, {1, 0}});
    const SplineValue empty;
    // One point gives a constant curve, even in REPEAT, where there is no period to fold x into.
    const SplineValue single = Make(SplineValue::kRepeat, {{2, 0.7f}});
    struct Case {
        const char* what;
        const SplineValue* spline;
        float x;
        float expected;
    };
    // Outside the points x is folded first. MIRROR takes 1.25 back to 0.75, giving 3 * 0.5625 - 2
    // * 0.421875 = 0.84375, and 2.25 to 0.25. REPEAT takes -0.25 to 0.75, which is t = 2/3 of the
    // falling span from 0.25 to 1, so 1 - 20/27 = 7/27.
    const Case cases[] = {
        {"empty", &empty, -3.0f, 0.5f},
        {"empty", &empty, 7.0f, 0.5f},
        {"single before", &single, -10.0f, 0.7f},
        {"single on", &single, 2.0f, 0.7f},
        {"single after", &single, 1e6f, 0.7f},
        {"hold before", &hold, -5.0f, 0.0f},
        {"hold middle", &hold, 0.5f, 0.5f},
        {"hold quarter", &hold, 0.25f, 0.24990625f},
        {"hold after", &hold, 5.0f, 1.0f},
        {"mirror inside", &mirror, 0.25f, 0.15625f},
        {"mirror first period back", &mirror, 1.25f, 0.84375f},
        {"mirror second period", &mirror, 2.25f, 0.15625f},
        {"mirror before", &mirror, -0.25f, 0.15625f},
        {"mirror two periods before", &mirror, -1.25f, 0.84375f},
        {"mirror far off", &mirror, 1e9f, 0.0f},
        {"repeat on a point", &repeat, 0.25f, 1.0f},
        {"repeat inside", &repeat, 0.75f, 7.0f / 27.0f},
        {"repeat after", &repeat, 1.25f, 1.0f},
        {"repeat two periods after", &repeat, 2.75f, 7.0f / 27.0f},
        {"repeat before", &repeat, -0.25f, 7.0f / 27.0f},
        {"repeat before middle", &repeat, -0.5f, 20.0f / 27.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.spline->Evaluate(c.x), c.expected, 1e-5f) << c.what << " at " << c.x;
    }
}

// With all points at one x the period is 0, and folding by it would yield a value that is not a
// number. The test asks only for finite results, not for particular ones.
TEST(SplineEvaluateTest, NoPeriodWhenAllPointsShareTheirX) {
    const SplineValue repeat = Make(SplineValue::kRepeat, {{1, 0.3f}, {1, 0.6f}});
    const SplineValue mirror = Make(SplineValue::kMirror, {{1, 0.3f}, {1, 0.6f}});
    for (float x : {-4.0f, 0.5f, 3.0f}) {
        EXPECT_TRUE(std::isfinite(repeat.Evaluate(x))) << x;
        EXPECT_TRUE(std::isfinite(mirror.Evaluate(x))) << x;
    }
    // An x that is not a number answers the first point's y. It is compared with the stored y and
    // not with 0.3, because REPEAT may have rewritten that end when the second point was added.
    EXPECT_FLOAT_EQ(repeat.Evaluate(std::numeric_limits<float>::quiet_NaN()), repeat.Points()[0].y);
}

// Equal x is allowed and nothing is merged, so all three points remain. At x = 1 the answer comes
// from the last point there, 0.9, not from 0.4.
TEST(SplineEvaluateTest, EqualXKeepInsertionOrderAndTheLaterOneAnswersAtThatX) {
    const SplineValue spline = Make(SplineValue::kHold, {{0, 0.2f}, {1, 0.4f}, {1, 0.9f}});
    EXPECT_EQ(Ys(spline), (std::vector<float>{0.2f, 0.4f, 0.9f}));
    EXPECT_FLOAT_EQ(spline.Evaluate(1.0f), 0.9f);
    // Points at equal x give no span: their handles sit on the point.
    const SplinePoint& later = spline.Points()[2];
    EXPECT_FLOAT_EQ(later.outHandleY, 0.9f);
}

// (0,0) (1,1) (2,0): the middle point's handles are flat unless its in
// straight flag makes the in-handle follow the segment from (0,0), which
// brings x = 0.5 down from 0.624875 to 0.5.
TEST(SplineEvaluateTest, StraightFlagTurnsTheHandleAlongItsSegment) {
    // At t = 0.5 the height is (y0 + 3 * h0 + 3 * h1 + y1) / 8. The first handle is at 0.333; with
    // the second flat at 1 this gives (0.999 + 3 + 1) / 8 = 0.624875, and with it at 0.667 it
    // gives (0.999 + 2.001 + 1) / 8 = 0.5.
    const SplineValue curved = Make(SplineValue::kHold, {{0, 0}, {1, 1}, {2, 0}});
    const SplineValue straight = Make(SplineValue::kHold, {{0, 0}, {1, 1, true, false}, {2, 0}});
    EXPECT_NEAR(curved.Evaluate(0.5f), 0.624875f, 1e-6f);
    EXPECT_NEAR(straight.Evaluate(0.5f), 0.5f, 1e-6f);
    const SplinePoint& middle = straight.Points()[1];
    // The in-handle lies 0.333 of the span back from the point, in x and y alike: 1 - 0.333 =
    // 0.667.
    EXPECT_NEAR(middle.inHandleX, 0.667f, 1e-6f);
    EXPECT_NEAR(middle.inHandleY, 0.667f, 1e-6f);
    EXPECT_FLOAT_EQ(middle.outHandleY, 1.0f);  // out flag clear: still flat
    // The right half did not change.
    EXPECT_FLOAT_EQ(curved.Evaluate(1.5f), straight.Evaluate(1.5f));
}

TEST(SplineEvaluateTest, StraightFlagOnASegmentOfZeroLengthKeepsTheHandleOnThePoint) {
    // The straight flags of the third point ask for a direction towards a neighbour at the same x,
    // where the slope would divide by zero. All handles must stay finite, as must a value just
    // left of the doubled x.
    const SplineValue spline =
        Make(SplineValue::kHold, {{0, 0}, {1, 0.5f}, {1, 1, true, true}, {2, 0}});
    for (const SplinePoint& p : spline.Points()) {
        EXPECT_TRUE(std::isfinite(p.inHandleY) && std::isfinite(p.outHandleY)) << p.x;
    }
    EXPECT_TRUE(std::isfinite(spline.Evaluate(0.9f)));
}

// ---- points, handles and modes ----------------------------------------------

TEST(SplinePointTest, HandlesOfASingleAndOfTooCloseNeighbours) {
    // Without neighbours the handles stand one unit to either side at the point's own height: x =
    // 2 gives 1 and 3.
    const SplineValue single = Make(SplineValue::kHold, {{2, 0.7f}});
    const SplinePoint& p = single.Points()[0];
    EXPECT_EQ((std::vector<float>{p.inHandleX, p.inHandleY, p.outHandleX, p.outHandleY}),
              (std::vector<float>{1.0f, 0.7f, 3.0f, 0.7f}));

    // A gap of 0.00001 is too small to spread handles over, so all of them collapse onto their
    // points, even though the y values differ by 1.
    const SplineValue close = Make(SplineValue::kHold, {{0, 0}, {0.00001f, 1}});
    for (const SplinePoint& q : close.Points()) {
        EXPECT_EQ((std::vector<float>{q.inHandleX, q.inHandleY, q.outHandleX, q.outHandleY}),
                  (std::vector<float>{q.x, q.y, q.x, q.y}));
    }
}

// The end added last decides the common y. Adding (2, 0.8) lifts the first point to 0.8. Adding
// (-1, 0.3) then sets the last point to 0.3, while the former first point, now inside, keeps its
// 0.8.
TEST(SplinePointTest, RepeatEndsTakeTheYOfTheEndAddedLast) {
    SplineValue spline = Make(SplineValue::kRepeat, {{0, 0.2f}, {1, 0.2f}});
    SplinePoint point;
    point.x = 2.0f;
    point.y = 0.8f;
    ASSERT_TRUE(spline.AddPoint(&point));
    EXPECT_EQ(Ys(spline), (std::vector<float>{0.8f, 0.2f, 0.8f}));

    point.x = -1.0f;
    point.y = 0.3f;
    ASSERT_TRUE(spline.AddPoint(&point));
    EXPECT_EQ(Ys(spline), (std::vector<float>{0.3f, 0.8f, 0.2f, 0.3f}));

    point.x = 0.5f;  // inside: the ends stay
    point.y = 0.9f;
    ASSERT_TRUE(spline.AddPoint(&point));
    EXPECT_EQ(Ys(spline), (std::vector<float>{0.3f, 0.8f, 0.9f, 0.2f, 0.3f}));
}

// A null point counts as success but adds nothing. A coordinate that is not finite is refused,
// whether x or y, and leaves the spline empty; Point answers null for an index outside the list.
TEST(SplinePointTest, AbsentPointIsSuccessAndAPointThatIsNotANumberIsRefused) {
    SplineValue spline;
    EXPECT_TRUE(spline.AddPoint(nullptr));
    SplinePoint bad;
    bad.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(spline.AddPoint(&bad));
    bad.x = 0.0f;
    bad.y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(spline.AddPoint(&bad));
    EXPECT_EQ(spline.Count(), 0);
    EXPECT_EQ(spline.Point(0), nullptr);
    EXPECT_EQ(spline.Point(-1), nullptr);
}

TEST(SplinePointTest, SetModeBringsTheEndsInLine) {
    // The flags start out opposite to what is expected afterwards, so each check shows a real
    // change. REPEAT keeps the first y, 0.2, and overwrites the last.
    SplineValue repeat = Make(SplineValue::kHold, {{0, 0.2f, true, false}, {1, 0.6f, false, true}});
    repeat.SetMode(SplineValue::kRepeat);
    const SplinePoint& first = repeat.Points()[0];
    const SplinePoint& last = repeat.Points()[1];
    EXPECT_FLOAT_EQ(last.y, 0.2f);
    EXPECT_FALSE(first.inStraight);  // from the last point's in flag
    EXPECT_FALSE(last.outStraight);  // from the first point's out flag

    // MIRROR also adjusts the outer flags, from false to true here, but leaves the heights alone:
    // the last y stays 0.6.
    SplineValue mirror = Make(SplineValue::kHold, {{0, 0.2f, false, true}, {1, 0.6f, true, false}});
    mirror.SetMode(SplineValue::kMirror);
    EXPECT_TRUE(mirror.Points()[0].inStraight);
    EXPECT_TRUE(mirror.Points()[1].outStraight);
    EXPECT_FLOAT_EQ(mirror.Points()[1].y, 0.6f);
}

TEST(SplinePointTest, CopyFromTakesPointsHandlesAndMode) {
    const SplineValue source = Make(SplineValue::kMirror, {{0, 0}, {1, 1}});
    // The target starts with another mode and a point of its own, so anything left over would show
    // in the count or the mode. Evaluating at 1.25, beyond the points, checks that the copied mode
    // takes effect.
    SplineValue copy = Make(SplineValue::kHold, {{5, 0.5f}});
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.Mode(), SplineValue::kMirror);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_FLOAT_EQ(copy.Points()[1].inHandleY, source.Points()[1].inHandleY);
    EXPECT_FLOAT_EQ(copy.Evaluate(1.25f), source.Evaluate(1.25f));
}

TEST(SplineRemapTest, MapsTheXAxisAndClamps) {
    struct Case {
        const char* what;
        uint32_t a1, a2, b1, b2;
        std::vector<float> xs;
    };
    // x becomes b1 + (x - a1) * (b2 - b1) / (a2 - a1). In the first row 15 gives 0 + 5 * 100 / 10
    // = 50. An empty target of 5 to 5 is treated as 5 to 6, so 15 gives 5 + 15 / 10 = 6.5. Equal
    // a1 and a2 would divide by zero and leave the points unchanged.
    const Case cases[] = {
        {"scale and shift", 10, 20, 0, 100, {0.0f, 50.0f, 100.0f}},
        {"empty target range counts as width 1", 0, 10, 5, 5, {6.0f, 6.5f, 7.0f}},
        {"clamped to 64000", 0, 1, 0, 100000, {64000.0f, 64000.0f, 64000.0f}},
        {"backwards target range mirrors and stays sorted", 10, 20, 100, 0, {0.0f, 50.0f, 100.0f}},
        {"no source range: unchanged", 20, 20, 0, 100, {10.0f, 15.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        SplineValue spline = Make(SplineValue::kHold, {{10, 0.1f}, {15, 1.5f}, {20, 0.9f}});
        spline.Remap(c.a1, c.a2, c.b1, c.b2);
        std::vector<float> xs;
        for (const SplinePoint& p : spline.Points()) {
            xs.push_back(p.x);
        }
        EXPECT_EQ(xs, c.xs) << c.what;
    }
    SplineValue spline = Make(SplineValue::kHold, {{10, 0.1f}, {15, 1.5f}, {20, 0.9f}});
    spline.Remap(10, 20, 0, 100);
    // The middle point was given y = 1.5 and reads 1.0 by now; the heights already within 0 to 1
    // are untouched.
    EXPECT_EQ(Ys(spline), (std::vector<float>{0.1f, 1.0f, 0.9f}));
    // Handles were recomputed for the new x.
    EXPECT_NEAR(spline.Points()[0].outHandleX, 50.0f * 0.333f, 1e-3f);
}

// ---- lines in files ---------------------------------------------------------

using SplineTextTest = MessageGroupTest;

// A value line: twelve blanks, the name in a field of 20, " : ", the value.
std::string Line(const std::string& name, const std::string& value) {
    // The name must not exceed 20 characters: the padding length is unsigned and would wrap round
    // to a huge count.
    return std::string(12, ' ') + name + std::string(20 - name.size(), ' ') + " : " + value + "\n";
}

TEST_F(SplineTextTest, ReadsTheLinesAndWritesThemBack) {
    // The text must survive the round trip to the character. The number 0.3333333433 is the float
    // nearest to one third, so writing needs ten digits there yet must keep 0.25 short. The first
    // point's unequal flags also come back as read, although the mode is MIRROR.
    const std::string text = Line("B-Spline", "MIRROR") + Line("B-Spline-NP", "3") +
                             Line("B-Spline-P", "0, 0.25, FALSE, TRUE") +
                             Line("B-Spline-P", "0.3333333433, 1, TRUE, FALSE") +
                             Line("B-Spline-P", "1, 0.5, FALSE, FALSE");
    std::istringstream in(text);
    std::string first;
    std::getline(in, first);
    SplineValue spline;
    // Read takes the mode line as text, already drawn from the stream, and fetches the remaining
    // lines itself.
    EXPECT_EQ(spline.Read(first.c_str(), in), 0);
    ExpectNone();
    EXPECT_EQ(spline.Mode(), SplineValue::kMirror);
    ASSERT_EQ(spline.Count(), 3);
    EXPECT_FLOAT_EQ(spline.Points()[1].x, 1.0f / 3.0f);
    EXPECT_TRUE(spline.Points()[1].inStraight);

    std::ostringstream out;
    EXPECT_EQ(spline.Write(out, 12), 0);
    EXPECT_EQ(out.str(), text);
}

TEST_F(SplineTextTest, BadLinesAreReportedAndTheRestIsRead) {
    struct Case {
        const char* what;
        std::string text;
        std::string detail;
        int32_t mode;
        std::vector<float> ys;
    };
    const std::string good =
        "B-Spline-P : 0, 0.1, FALSE, FALSE\nB-Spline-P : 1, 0.2, FALSE, FALSE\n";
    // A bad point line uses up one of the announced lines: with a count of 2, only the first good
    // point follows it, hence {0.1f}. An unreadable count gives no points at all. A count of two
    // thousand million ends with one message where the text runs out, not one per absent line.
    const std::vector<Case> cases = {
        {"mode word",
         "B-Spline : LOOP\nB-Spline-NP : 2\n" + good,
         "B-Spline, Expecting: HOLD/REPEAT/MIRROR, Found: LOOP",
         SplineValue::kHold,
         {0.1f, 0.2f}},
        {"mode line name",
         "Spline : REPEAT\nB-Spline-NP : 2\n" + good,
         "Expecting: \"B-Spline\", Found: \"Spline : REPEAT\"",
         SplineValue::kHold,
         {0.1f, 0.2f}},
        {"three fields",
         "B-Spline : HOLD\nB-Spline-NP : 2\nB-Spline-P : 0.5, 0.7, TRUE\n" + good,
         "B-Spline-P, Expecting 'x, y, bool, bool values.'",
         SplineValue::kHold,
         {0.1f}},
        {"point line name",
         "B-Spline : HOLD\nB-Spline-NP : 2\nPoint : 0.5, 0.7, TRUE, TRUE\n" + good,
         "Expecting: \"B-Spline-P\", Found: \"Point : 0.5, 0.7, TRUE, TRUE\"",
         SplineValue::kHold,
         {0.1f}},
        {"count",
         "B-Spline : REPEAT\nB-Spline-NP : many\n" + good,
         "B-Spline-NP, Expecting a whole number",
         SplineValue::kRepeat,
         {}},
        {"not a number",
         "B-Spline : HOLD\nB-Spline-NP : 2\nB-Spline-P : nan, 0.7, TRUE, TRUE\n" + good,
         "B-Spline-P, Expecting 'x, y, bool, bool values.'",
         SplineValue::kHold,
         {0.1f}},
        {"count beyond the end",
         "B-Spline : HOLD\nB-Spline-NP : 2000000000\n" + good,
         "Expecting: \"B-Spline-P\", Found: \"\"",
         SplineValue::kHold,
         {0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::string first;
        std::getline(in, first);
        SplineValue spline;
        // A problem makes Read return the message group, whereas a clean read returns 0; reading
        // continues in both cases.
        EXPECT_EQ(spline.Read(first.c_str(), in), Group()) << c.what;
        const auto records = Records();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].detail, c.detail) << c.what;
        EXPECT_EQ(records[0].level, kLevelError) << c.what;
        EXPECT_EQ(spline.Mode(), c.mode) << c.what;
        EXPECT_EQ(Ys(spline), c.ys) << c.what;
        // Empties the group so that the next case again finds exactly one record.
        RemoveMessages(group_, 0);
    }
}

TEST_F(SplineTextTest, FlagWordsOutsideTheTableKeepThePreviousLinesFlags) {
    // "maybe" takes over the TRUE in-flag of the line before, and "sometimes" the FALSE out-flag
    // of its predecessor. Neither word makes Read report failure.
    std::istringstream in(
        "B-Spline-NP : 3\n"
        "B-Spline-P : 0, 0, TRUE, TRUE\n"
        "B-Spline-P : 1, 0, maybe, FALSE\n"
        "B-Spline-P : 2, 0, FALSE, sometimes\n");
    SplineValue spline;
    SplinePoint old;
    old.x = 5.0f;
    // Put in before reading to show that Read adds to the existing points. With x = 5 it sorts
    // behind the three that are read.
    spline.AddPoint(&old);
    EXPECT_EQ(spline.Read("B-Spline : HOLD", in), 0);
    ASSERT_EQ(spline.Count(), 4);  // added to the point already there
    const auto& p = spline.Points();
    EXPECT_EQ((std::vector<bool>{p[0].inStraight, p[0].outStraight, p[1].inStraight,
                                 p[1].outStraight, p[2].inStraight, p[2].outStraight}),
              (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_FLOAT_EQ(p[3].x, 5.0f);
}

TEST(SplineWriteTest, AnUnknownModeIsWrittenHold) {
    SplineValue spline;
    // SetMode takes 7 without complaint, so the writer must choose a word for it. An empty spline
    // still writes its count line.
    spline.SetMode(7);
    std::ostringstream out;
    spline.Write(out, 0);
    EXPECT_EQ(out.str(),
              "B-Spline             : HOLD\n"
              "B-Spline-NP          : 0\n");
}

}  // namespace
