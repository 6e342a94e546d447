/*
 * Checks the batched gradient noise and the fractal sums against a reference that computes one
 * point at a time, bit for bit, on each instruction set the processor can run. ForEachTarget
 * forces one target at a time and runs the test body under it; Inputs supplies the points, and
 * OnePointAtATime rebuilds the sums from GradientNoise alone. A last test compares a FractalNoise
 * object that lives across calls with the free functions.
 */
#include "common/noise_batch.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "common/noise.h"

namespace {

using qplug::Fractal;
using qplug::NoiseBatch;

struct Point {
    QMVec3 p;
    uint32_t seed;
};

// Random points and the inputs where the steps take their other branches:
// whole numbers and their neighbours of both signs, the ends of the cell
// range, zeros of both signs, values that are not numbers.
std::vector<Point> Inputs() {
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             std::nextafter(1.0f, 0.0f),
                             std::nextafter(-1.0f, 0.0f),
                             std::nextafter(-3.0f, -4.0f),
                             0.5f,
                             -7.25f,
                             1e-40f,
                             -1e-40f,
                             9.99e8f,
                             1e9f,
                             -1e9f,
                             std::nextafter(-1e9f, 0.0f),
                             3e9f,
                             -3e9f,
                             1e30f,
                             inf,
                             -inf,
                             std::numeric_limits<float>::quiet_NaN()};
    std::vector<Point> points;
    uint32_t seed = 0;
    // Ordered pairs of the 21 values go once into x and y and once into y and z, so each axis
    // meets each value: 21 * 21 * 2 = 882 points before the 4000 random ones.
    for (float x : awkward) {
        for (float y : awkward) {
            points.push_back({{x, y, 0.25f}, seed++});
            points.push_back({{0.75f, x, y}, seed++ * 977u});
        }
    }
    std::mt19937 g(5);
    std::uniform_real_distribution<float> d(-40.0f, 40.0f);
    for (int i = 0; i < 4000; ++i) {
        points.push_back({{d(g), d(g), d(g)}, static_cast<uint32_t>(g())});
    }
    return points;
}

// Runs f once with each instruction set that this processor offers and that
// the batch was built for, the plain fallback among them.
template <typename F>
void ForEachTarget(F f) {
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    for (int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(hwy::TargetName(target));
        // First, while no call has chosen a target yet: the kernels that a
        // component resolves once are this target's too.
        ASSERT_EQ(qplug::ChosenFractalKernels().target, target);
        ASSERT_EQ(qplug::NoiseBatchTarget(), target);
        // ASSERT_ macros return from the function they stand in. A failure in f therefore ends
        // only that run of f, and the loop goes on to the next target.
        f();
    }
    // Zero lifts the override, so later tests in this process get the normal choice of target
    // again.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(NoiseBatch, EveryInstructionSetGivesTheBitsOfTheOnePointNoise) {
    const std::vector<Point> inputs = Inputs();
    ForEachTarget([&] {
        // Every batch length, so that every tail of a vector is seen.
        size_t next = 0;
        // Lengths run from 1 to kCapacity and then start again at 1, because kCapacity % kCapacity
        // + 1 is 1. The inner loop also stops when the inputs run out, so the last batch may be
        // shorter than length; the check below goes by count for that reason.
        for (size_t length = 1; next < inputs.size(); length = length % NoiseBatch::kCapacity + 1) {
            NoiseBatch batch;
            const size_t first = next;
            for (; next < inputs.size() && batch.count < length; ++next) {
                const Point& in = inputs[next];
                ASSERT_TRUE(batch.Add(in.p.x, in.p.y, in.p.z, in.seed));
            }
            qplug::GradientNoiseBatch(batch);
            for (size_t i = 0; i < batch.count; ++i) {
                const Point& in = inputs[first + i];
                const float expected = qplug::GradientNoise(in.p, in.seed);
                // Bits are compared because float equality would let -0 pass for 0 and would fail
                // two identical NaNs.
                ASSERT_EQ(std::bit_cast<uint32_t>(batch.value[i]),
                          std::bit_cast<uint32_t>(expected))
                    << "at " << in.p.x << ", " << in.p.y << ", " << in.p.z << " seed " << in.seed
                    << ": " << batch.value[i] << " against " << expected;
            }
        }
    });
}

TEST(NoiseBatch, FullBatchRefusesMore) {
    NoiseBatch batch;
    for (size_t i = 0; i < NoiseBatch::kCapacity; ++i) {
        ASSERT_TRUE(batch.Add(0, 0, 0, 0));
    }
    EXPECT_FALSE(batch.Add(0, 0, 0, 0));
    EXPECT_EQ(batch.count, NoiseBatch::kCapacity);
}

// The fractal sums, written out one octave at a time with the one-point
// noise: the batched sums must give the same bits on every instruction set.
enum class Sum { kFbm, kTurbulence, kRidged };

float OnePointAtATime(Sum kind, QMVec3 p, const Fractal& f, uint32_t seed) {
    // Octaves that are NaN or infinite become 0: the loop is skipped, norm stays 0 and the result
    // is 0 instead of 0 / 0.
    const float octaves = std::clamp(std::isfinite(f.octaves) ? f.octaves : 0.0f, 0.0f, 16.0f);
    const float limit = qplug::OctaveLimit(f);
    float sum = 0.0f, norm = 0.0f, amplitude = 1.0f, frequency = 1.0f, previous = 1.0f;
    for (int i = 0; i < 16 && static_cast<float>(i) < octaves; ++i) {
        // The last octave may be a fraction: with 3.5 octaves and gain 0.5, octave 3 gets declared
        // 0.5 and norm ends at 1 + 0.5 + 0.25 + 0.125 * 0.5 = 1.8125.
        const float declared = std::min(1.0f, octaves - static_cast<float>(i));
        const float weight = std::clamp(limit - static_cast<float>(i), 0.0f, 1.0f);
        // The norm grows even for octaves that the sample size cuts off, so losing them lowers the
        // contrast and does not rescale the rest.
        norm += amplitude * declared;
        if (weight > 0.0f) {
            // Without the shift, at lacunarity 2 a whole-numbered point would be a lattice point
            // in all octaves and the sum would be 0 there.
            const float shift = 17.31f * static_cast<float>(i);
            const QMVec3 q{p.x * frequency + shift, p.y * frequency - shift,
                           p.z * frequency + 0.5f * shift};
            const float n = qplug::GradientNoise(q, seed + static_cast<uint32_t>(i) * 0x632be5abU);
            float term = n;
            if (kind == Sum::kTurbulence) {
                term = std::fabs(n);
            } else if (kind == Sum::kRidged) {
                const float ridge = 1.0f - std::fabs(n);
                // The previous term gates this one: 0.25 halves it, 0.5 or more leaves it whole.
                // It starts at 1, so the first octave is not damped.
                term = ridge * ridge * std::clamp(previous * 2.0f, 0.0f, 1.0f);
                previous = term;
            }
            sum += amplitude * declared * weight * term;
        }
        amplitude *= f.gain;
        frequency *= f.lacunarity;
    }
    return norm > 0.0f ? sum / norm : 0.0f;
}

TEST(NoiseBatch, FractalSumsAreTheOctavesOneAtATimeOnEveryInstructionSet) {
    const Fractal fractals[] = {
        {6, 2, 0.5f, 0},    {16, 2.3f, 0.7f, 0}, {3.5f, 2, 0.5f, 0},   {6, 2, 0.5f, 0.1f},
        {0.4f, 2, 0.5f, 0}, {NAN, 2, 0.5f, 0},   {9, 2, 0.6f, 0.003f}, {12.5f, 1.5f, 0.8f, 0},
    };
    std::mt19937 g(8);
    std::uniform_real_distribution<float> d(-20.0f, 20.0f);
    ForEachTarget([&] {
        for (const Fractal& f : fractals) {
            SCOPED_TRACE(testing::Message() << f.octaves << " octaves, sample " << f.sampleSize);
            for (int i = 0; i < 200; ++i) {
                const QMVec3 p{d(g), d(g), d(g)};
                const uint32_t seed = static_cast<uint32_t>(i) * 31u;
                ASSERT_EQ(std::bit_cast<uint32_t>(qplug::Fbm(p, f, seed)),
                          std::bit_cast<uint32_t>(OnePointAtATime(Sum::kFbm, p, f, seed)));
                ASSERT_EQ(std::bit_cast<uint32_t>(qplug::Turbulence(p, f, seed)),
                          std::bit_cast<uint32_t>(OnePointAtATime(Sum::kTurbulence, p, f, seed)));
                ASSERT_EQ(std::bit_cast<uint32_t>(qplug::Ridged(p, f, seed)),
                          std::bit_cast<uint32_t>(OnePointAtATime(Sum::kRidged, p, f, seed)));
                const QMVec3 v = qplug::FbmVector(p, f, seed);
                // The z part of FbmVector is an Fbm of its own, at a point moved by a fixed offset
                // and with seed + 2.
                ASSERT_EQ(std::bit_cast<uint32_t>(v.z),
                          std::bit_cast<uint32_t>(OnePointAtATime(
                              Sum::kFbm, {p.x - 7.1f, p.y + 23.9f, p.z - 19.3f}, f, seed + 2u)));
            }
        }
    });
}

// A component's FractalNoise keeps its plan and seed hashes from call to
// call: whatever changes between calls, it answers what a fresh one does.
TEST(FractalNoise, KeptStateFollowsEveryChange) {
    struct Call {
        Fractal f;
        uint32_t seed;
    };
    // Up to the eighth call, neighbours differ in at most one value, so stale state shows at the
    // value that was missed. NaN comes twice because it is unequal to itself, and an ordinary
    // octave count follows to show that nothing of it sticks.
    const Call calls[] = {
        {{6, 2, 0.5f, 0}, 1},    {{6, 2, 0.5f, 0}, 1},       {{6, 2, 0.5f, 0}, 2},
        {{3, 2, 0.5f, 0}, 2},    {{9, 2, 0.5f, 0}, 2},       {{9, 2.5f, 0.5f, 0}, 2},
        {{9, 2.5f, 0.7f, 0}, 2}, {{9, 2.5f, 0.7f, 0.2f}, 2}, {{NAN, 2, 0.5f, 0}, 7},
        {{NAN, 2, 0.5f, 0}, 7},  {{4, 2, 0.5f, 0}, 7},
    };
    qplug::FractalNoise kept;
    const QMVec3 p{1.7f, -3.2f, 0.4f};
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << c.f.octaves << " " << c.f.lacunarity << " " << c.f.gain
                                        << " " << c.f.sampleSize << " seed " << c.seed);
        EXPECT_EQ(std::bit_cast<uint32_t>(kept.Fbm(p, c.f, c.seed)),
                  std::bit_cast<uint32_t>(qplug::Fbm(p, c.f, c.seed)));
        // The seed also changes within each round: seed, seed + 1, then seed again.
        EXPECT_EQ(std::bit_cast<uint32_t>(kept.Ridged(p, c.f, c.seed + 1)),
                  std::bit_cast<uint32_t>(qplug::Ridged(p, c.f, c.seed + 1)));
        const QMVec3 v = kept.FbmVector(p, c.f, c.seed), fresh = qplug::FbmVector(p, c.f, c.seed);
        EXPECT_EQ(std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(fresh.y));
    }
}

}  // namespace
