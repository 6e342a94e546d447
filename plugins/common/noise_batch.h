#pragma once

// Gradient noise at many points at once, on the widest vector unit that the
// processor offers (chosen at run time). Every lane does exactly the steps of
// GradientNoise in the same order, with no fused multiply-adds, so a batch
// answers the same bits as GradientNoise on every instruction set: machines
// of a render farm agree on every frame.

#include <cstddef>
#include <cstdint>

namespace qplug {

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
