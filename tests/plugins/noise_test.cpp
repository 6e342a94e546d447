/*
 * Checks the noise maths directly, without a component or host: the lattice cell, gradient and
 * value noise, the fractal sums and cellular noise. Bounds, continuity and the mean are sampled at
 * points from RandomPoints, whose fixed seeds make a run repeatable; exact results are checked
 * where geometry or the octave sum gives them by hand. The fractal tests rest on one chain:
 * OctaveLimit turns the sample size into a count of usable octaves, and the sums fade by it.
 */
#include "common/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/hash.h"

namespace {

using qplug::Distance;
using qplug::Fractal;

std::vector<QMVec3> RandomPoints(int n, float extent, unsigned seed = 11) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> d(-extent, extent);
    std::vector<QMVec3> points(n);
    for (QMVec3& p : points) {
        p = {d(g), d(g), d(g)};
    }
    return points;
}

// The lattice cell is floor, computed without the library call: exact at
// and next to whole numbers of either sign, and bounded outside the range.
TEST(Lattice, CellIsFloorWithinRangeAndBoundedOutside) {
    // The negative rows catch shortcuts: truncation gives 0 for -0.5, and truncating then
    // subtracting 1 gives -2 for -1. Past 1e9 either way the cell stops at the bound, which leaves
    // room in int32_t for a neighbouring cell; a plain cast of infinity or NaN would be undefined.
    const struct {
        float v;
        int32_t cell;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {2.5f, 2},
        {3.0f, 3},
        {-0.5f, -1},
        {-1.0f, -1},
        {std::nextafter(-1.0f, -2.0f), -2},
        {std::nextafter(5.0f, 0.0f), 4},
        {-123456.75f, -123457},
        {9.9e8f, 990000000},
        {2e9f, 1000000000},
        {-2e9f, -1000000000},
        {INFINITY, 1000000000},
        {-INFINITY, -1000000000},
        {NAN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qplug::Cell(c.v), c.cell) << c.v;
    }
}

TEST(GradientNoise, ZeroAtLatticePointsAndSmoothAcrossCells) {
    for (QMVec3 p : {QMVec3{0, 0, 0}, QMVec3{3, -7, 12}, QMVec3{-1, -1, -1}, QMVec3{100, 2, -5}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        EXPECT_EQ(qplug::GradientNoise(p, 0), 0.0f);
        EXPECT_EQ(qplug::GradientNoise(p, 99), 0.0f);
    }
    // No creases at cell faces: the slope on both sides of a face agrees.
    const float h = 1e-3f;
    for (QMVec3 p : RandomPoints(200, 20.0f)) {
        // Only x is put on a face; y and z stay arbitrary, so n(face) is in general not 0. The
        // slopes are one-sided differences over h, and 0.05 leaves room for curvature and
        // rounding.
        const float face = std::floor(p.x);
        auto n = [&](float x) { return qplug::GradientNoise({x, p.y, p.z}, 5); };
        const float left = (n(face) - n(face - h)) / h;
        const float right = (n(face + h) - n(face)) / h;
        EXPECT_NEAR(left, right, 0.05f);
    }
}

TEST(GradientNoise, CoversItsRangeWithMeanZero) {
    float largest = 0.0f;
    double sum = 0.0;
    const auto points = RandomPoints(200000, 64.0f);
    for (QMVec3 p : points) {
        const float n = qplug::GradientNoise(p, 3);
        ASSERT_LE(std::fabs(n), 1.0f);
        largest = std::max(largest, std::fabs(n));
        sum += n;
    }
    // The bound of 1 alone would pass for noise scaled far too low; this asks that the peaks come
    // near it.
    EXPECT_GT(largest, 0.85f);
    EXPECT_LT(std::fabs(sum / points.size()), 0.01);
}

TEST(ValueNoise, StaysInUnitRangeAndIsContinuous) {
    float lo = 1.0f, hi = 0.0f;
    for (QMVec3 p : RandomPoints(50000, 64.0f)) {
        const float v = qplug::ValueNoise(p, 1);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float x = std::floor(p.x);
        // The two points lie in different cells, on either side of the face at x, so a jump there
        // would show as more than 1e-3.
        EXPECT_NEAR(qplug::ValueNoise({x - 1e-4f, p.y, p.z}, 1),
                    qplug::ValueNoise({x + 1e-4f, p.y, p.z}, 1), 1e-3f);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.1f);
    EXPECT_GT(hi, 0.9f);
}

TEST(Noise, AnyInputIsDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    for (QMVec3 p : {QMVec3{NAN, 0, 0}, QMVec3{inf, -inf, 0}, QMVec3{3e9f, -3e9f, 1e30f}}) {
        // Bounding the cell is not enough: what is left over within it, such as inf - 1e9, must
        // not reach the result either.
        EXPECT_TRUE(std::isfinite(qplug::GradientNoise(p, 0)));
        EXPECT_TRUE(std::isfinite(qplug::ValueNoise(p, 0)));
        EXPECT_TRUE(std::isfinite(qplug::Fbm(p, Fractal{}, 0)));
    }
}

TEST(Fractal, OctavesAreCutOffBySampleSize) {
    struct Case {
        float octaves, lacunarity, sampleSize, limit;
    };
    // The table fits 1 + log(0.5 / sampleSize) / log(lacunarity), kept between 0 and octaves. With
    // lacunarity 4 and 1/32: 0.5 * 32 = 16 = 4 * 4, so 1 + 2 = 3.
    const Case cases[] = {
        {6, 2, 0.0f, 6},         // no sample size: every octave
        {6, 2, 0.25f, 2},        // wavelengths 1 and 0.5 are at least two samples
        {6, 2, 0.5f, 1},         // only the first
        {6, 2, 0.35355f, 1.5f},  // half way: the second faded to half
        {6, 2, 1.0f, 0},         // even the first would alias
        {3, 2, 1e-6f, 3},        // fine samples keep what was asked for
        {6, 4, 1.0f / 32, 3},    // lacunarity 4: 1, 1/4, 1/16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleSize);
        EXPECT_NEAR(qplug::OctaveLimit({c.octaves, c.lacunarity, 0.5f, c.sampleSize}), c.limit,
                    1e-3f);
    }
}

TEST(Fractal, CutOffOctavesLeaveTheFirstScaledByTheDeclaredSum) {
    // Six declared octaves with gain 0.5 sum to 1.96875; at sample size 0.5
    // only the first contributes, so distant samples lose contrast instead
    // of aliasing.
    const Fractal f{6, 2, 0.5f, 0.5f};
    for (QMVec3 p : RandomPoints(50, 10.0f)) {
        // The first octave is the same in both calls, so only the divisor differs: 1.96875 against
        // 1.
        EXPECT_NEAR(qplug::Fbm(p, f, 9), qplug::Fbm(p, {1, 2, 0.5f, 0}, 9) / 1.96875f, 1e-5f);
    }
    const Fractal far{6, 2, 0.5f, 4.0f};
    for (QMVec3 p : RandomPoints(20, 10.0f)) {
        EXPECT_EQ(qplug::Fbm(p, far, 9), 0.0f);
        // The limit is 1 + log2(0.5 / 4) = -2, kept at 0, so nothing is added. That matters most
        // here, since a ridged octave that counted would peak where the noise is 0.
        EXPECT_EQ(qplug::Ridged(p, far, 9), 0.0f);
        EXPECT_EQ(qplug::Turbulence(p, far, 9), 0.0f);
    }
}

TEST(Fractal, SumsStayInTheirRanges) {
    const Fractal f{8, 2.1f, 0.6f, 0.0f};
    float ridgedHi = 0.0f, fbmHi = 0.0f;
    for (QMVec3 p : RandomPoints(20000, 30.0f)) {
        const float fbm = qplug::Fbm(p, f, 2);
        const float turbulence = qplug::Turbulence(p, f, 2);
        const float ridged = qplug::Ridged(p, f, 2);
        ASSERT_LE(std::fabs(fbm), 1.0f);
        ASSERT_GE(turbulence, 0.0f);
        ASSERT_LE(turbulence, 1.0f);
        ASSERT_GE(ridged, 0.0f);
        ASSERT_LE(ridged, 1.0f);
        ridgedHi = std::max(ridgedHi, ridged);
        fbmHi = std::max(fbmHi, std::fabs(fbm));
    }
    // Dividing by too large a norm would keep the sums in range but flat; these floors catch that.
    EXPECT_GT(ridgedHi, 0.5f);
    EXPECT_GT(fbmHi, 0.4f);
}

TEST(Cellular, F1IsZeroAtAFeaturePointForEveryDistance) {
    for (float jitter : {0.0f, 0.5f, 1.0f}) {
        for (Distance d : {Distance::kEuclidean, Distance::kManhattan, Distance::kChebyshev}) {
            for (int c = -3; c <= 3; ++c) {
                SCOPED_TRACE(testing::Message()
                             << jitter << " " << static_cast<int>(d) << " " << c);
                const QMVec3 f = qplug::CellFeaturePoint(c, 2 * c, -c, jitter, 4);
                // Jitter and seed must match those given to CellFeaturePoint. An F1 of exactly 0
                // also needs both functions to arrive at the same float position, not just a near
                // one.
                const qplug::CellularResult r = qplug::Cellular(f, jitter, d, 4);
                EXPECT_EQ(r.f1, 0.0f);
                EXPECT_GT(r.f2, 0.0f);
            }
        }
    }
}

TEST(Cellular, RegularGridDistances) {
    // Jitter 0: the features are the cell centres. A cell corner is
    // equidistant from eight of them.
    struct Case {
        Distance d;
        float cornerF1;
    };
    // From a corner the nearest centres are 0.5 away on each axis: sqrt(3 * 0.25), 3 * 0.5 and
    // 0.5. Eight of them tie, so F2 equals F1.
    for (const Case& c : {Case{Distance::kEuclidean, std::sqrt(0.75f)},
                          Case{Distance::kManhattan, 1.5f}, Case{Distance::kChebyshev, 0.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.d));
        EXPECT_EQ(qplug::CellFeaturePoint(2, -1, 0, 0.0f, 8).x, 2.5f);
        const qplug::CellularResult corner = qplug::Cellular({1, 1, 1}, 0.0f, c.d, 8);
        EXPECT_FLOAT_EQ(corner.f1, c.cornerF1);
        EXPECT_FLOAT_EQ(corner.f2, c.cornerF1);
        const qplug::CellularResult centre = qplug::Cellular({0.5f, 0.5f, 0.5f}, 0.0f, c.d, 8);
        EXPECT_EQ(centre.f1, 0.0f);
        EXPECT_FLOAT_EQ(centre.f2, 1.0f);  // the six face neighbours
    }
}

TEST(Cellular, JitteredFeaturesStayInTheirCellAndF2IsNotBelowF1) {
    for (int c = -20; c < 20; ++c) {
        const QMVec3 f = qplug::CellFeaturePoint(c, c * 3, c * 7, 1.0f, 1);
        // A feature outside its cell could be missed by a search that looks only at nearby cells.
        EXPECT_GE(f.x, c);
        EXPECT_LE(f.x, c + 1);
        EXPECT_GE(f.z, c * 7);
        EXPECT_LE(f.z, c * 7 + 1);
    }
    for (QMVec3 p : RandomPoints(2000, 20.0f)) {
        const qplug::CellularResult r = qplug::Cellular(p, 1.0f, Distance::kEuclidean, 1);
        // Equality is allowed, as two features can be equally near.
        EXPECT_LE(r.f1, r.f2);
    }
}

}  // namespace
