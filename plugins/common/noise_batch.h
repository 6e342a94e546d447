#pragma once

// Gradient noise at many points at once, on the widest vector unit that the
// processor offers (chosen at run time). Every lane does exactly the steps of
// GradientNoise in the same order, with no fused multiply-adds, so a batch
// answers the same bits as GradientNoise on every instruction set: machines
// of a render farm agree on every frame.

#include <quintrel/component.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/hash.h"

namespace qplug {

inline constexpr int kMaxOctaves = 16;

// Octave i's offset and seed step: each octave gets its own, so that the
// octaves' lattices do not line up at the origin. Octave i of a fractal sum
// at p with seed s is GradientNoise({p.x * f + kOctaveShift[i], p.y * f -
// kOctaveShift[i], p.z * f + kOctaveHalfShift[i]}, s + kOctaveSeedStep[i]),
// f being the lacunarity to the power i.
struct OctaveTables {
    alignas(64) std::array<float, kMaxOctaves> shift;
    alignas(64) std::array<float, kMaxOctaves> halfShift;
    alignas(64) std::array<uint32_t, kMaxOctaves> seedStep;
};
constexpr OctaveTables MakeOctaveTables() {
    OctaveTables t{};
    for (int i = 0; i < kMaxOctaves; ++i) {
        t.shift[i] = 17.31f * static_cast<float>(i);
        t.halfShift[i] = 0.5f * t.shift[i];
        t.seedStep[i] = static_cast<uint32_t>(i) * 0x632be5abU;
    }
    return t;
}
inline constexpr OctaveTables kOctaves = MakeOctaveTables();

// The first step of gradient noise's hashing, which depends on the seed
// alone.
inline uint32_t SeedHash(uint32_t seed) {
    return Mix32(seed ^ 0x9e3779b9U);
}

// out[i] = octave i's noise at p (as above) for every i below count, with
// frequency[i] its frequency and seedHash[i] = SeedHash(s +
// kOctaves.seedStep[i]). frequency, seedHash and out hold kMaxOctaves
// entries, all of them defined; count is at most kMaxOctaves, and out past
// count is left undefined.
using OctaveNoiseFn = void (*)(QMVec3 p, const uint32_t* seedHash, const float* frequency,
                               size_t count, float* out);

// The sum over the octaves i below count, in octave order, of factor[i]
// times octave i's noise (the fBm sum) or its absolute value (turbulence),
// with the arguments of OctaveNoiseFn: each product and each addition
// rounded as `sum += factor[i] * n` one octave at a time from 0 rounds them.
// factor holds kMaxOctaves entries, all of them defined.
using FractalSumFn = float (*)(QMVec3 p, const uint32_t* seedHash, const float* frequency,
                               const float* factor, size_t count);

// The kernels of one instruction set, called through these pointers without
// a dispatch at each call.
struct FractalKernels {
    OctaveNoiseFn octaves;
    FractalSumFn fbm;
    FractalSumFn turbulence;
    int64_t target;  // Highway's bit for the instruction set
};

// The kernels of the instruction set chosen now, the one that
// NoiseBatchTarget names.
FractalKernels ChosenFractalKernels();

struct NoiseBatch {
    // Three fractal sums of up to 16 octaves; a multiple of every vector's
    // lane count (at most 16 are used), so that whole vectors always fit.
    static constexpr size_t kCapacity = 48;
    // Room for a vector of zeros stored after the last entry.
    static constexpr size_t kStorage = kCapacity + 16;

    alignas(64) float x[kStorage];
    alignas(64) float y[kStorage];
    alignas(64) float z[kStorage];
    alignas(64) uint32_t seed[kStorage];
    alignas(64) float value[kStorage];
    size_t count = 0;

    // Adds a point; false when the batch is full.
    bool Add(float px, float py, float pz, uint32_t s) {
        if (count == kCapacity) {
            return false;
        }
        x[count] = px;
        y[count] = py;
        z[count] = pz;
        seed[count] = s;
        ++count;
        return true;
    }
};

// value[i] = GradientNoise({x[i], y[i], z[i]}, seed[i]) for every i below
// count. Entries past count up to the end of the last vector are set to
// zero first, so that no lane reads an undefined number.
void GradientNoiseBatch(NoiseBatch& batch);

// The instruction set that GradientNoiseBatch runs on now: Highway's bit for
// it (HWY_AVX2, ...).
int64_t NoiseBatchTarget();

}  // namespace qplug
