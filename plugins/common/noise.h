#pragma once

// Procedural noise for quintrel's components: gradient and value noise,
// fractal sums with an octave cut-off by sample size, and cellular noise.
// Pure functions of their arguments (integer hashing, no tables, no state):
// safe on any thread, no allocation.

#include <quintrel/component.h>

#include <bit>
#include <cstdint>

#include "common/noise_batch.h"

namespace qplug {

// Gradient (Perlin-style) noise, 0 at every lattice point, in [-1, 1].
float GradientNoise(QMVec3 p, uint32_t seed);

// Value noise: hashed lattice values, smoothly interpolated, in [0, 1].
float ValueNoise(QMVec3 p, uint32_t seed);

struct Fractal {
    float octaves = 6.0f;     // 0 to 16; a fraction fades the last octave in
    float lacunarity = 2.0f;  // frequency factor from one octave to the next
    float gain = 0.5f;        // amplitude factor from one octave to the next
    // The size one sample covers, in noise units; 0 for no cut-off. Octaves
    // whose wavelength is below two samples are left out (the last one
    // faded), so distant samples do not alias.
    float sampleSize = 0.0f;
};

// How many octaves contribute (fractional) once the cut-off is applied.
float OctaveLimit(const Fractal& f);

// Fractal sums of gradient noise: fBm in [-1, 1], turbulence (sum of |n|)
// and ridged multifractal in [0, 1].
float Fbm(QMVec3 p, const Fractal& f, uint32_t seed);
float Turbulence(QMVec3 p, const Fractal& f, uint32_t seed);
float Ridged(QMVec3 p, const Fractal& f, uint32_t seed);

// Three decorrelated fBm values, each in [-1, 1].
QMVec3 FbmVector(QMVec3 p, const Fractal& f, uint32_t seed);

// The same sums for a component that asks for them sample after sample: it
// keeps what depends on the octaves, lacunarity and gain alone (the
// frequencies, amplitudes and their norm) until they change, and the
// instruction set's kernels from its construction, so that a sample pays
// for its noise and little else. Same values as the functions above, to the
// bit. One thread at a time, like the component that owns it.
class FractalNoise {
  public:
    FractalNoise();

    float Fbm(QMVec3 p, const Fractal& f, uint32_t seed);
    float Turbulence(QMVec3 p, const Fractal& f, uint32_t seed);
    float Ridged(QMVec3 p, const Fractal& f, uint32_t seed);
    QMVec3 FbmVector(QMVec3 p, const Fractal& f, uint32_t seed);

  private:
    // Replans when f's octaves, lacunarity or gain differ from the last,
    // compared bit for bit (so that a NaN plans once too).
    void Plan(const Fractal& f) {
        const uint32_t key[3] = {std::bit_cast<uint32_t>(f.octaves),
                                 std::bit_cast<uint32_t>(f.lacunarity),
                                 std::bit_cast<uint32_t>(f.gain)};
        if (!havePlan_ || key[0] != planned_[0] || key[1] != planned_[1] || key[2] != planned_[2])
            [[unlikely]] {
            Replan(f, key);
        }
    }
    void Replan(const Fractal& f, const uint32_t key[3]);
    // How many octaves contribute and whether every weight is 1 (no octave
    // cut off); the seed hashes made for seed.
    int Contributing(const Fractal& f, uint32_t seed, float& limit, bool& whole);
    float Sum(QMVec3 p, const Fractal& f, uint32_t seed, FractalSumFn kernel);

    FractalKernels kernels_;
    uint32_t planned_[3] = {0, 0, 0};  // the parameters planned for
    bool havePlan_ = false;
    int declared_ = 0;      // octaves with a share in the norm
    bool whole_ = false;    // with no cut-off, every octave's weight is 1
    float octaves_ = 0.0f;  // the octaves clamped to 0 to kMaxOctaves
    float norm_ = 0.0f;
    float logLacunarity_ = 0.0f;
    alignas(64) float frequency_[kMaxOctaves] = {};
    alignas(64) float scaled_[kMaxOctaves] = {};  // amplitude times the declared share
    // SeedHash of the first hashedCount_ octaves' seeds for hashedSeed_.
    alignas(64) uint32_t seedHash_[kMaxOctaves] = {};
    uint32_t hashedSeed_ = 0;
    int hashedCount_ = 0;
};

enum class Distance : int32_t { kEuclidean = 0, kManhattan = 1, kChebyshev = 2 };

struct CellularResult {
    float f1;  // distance to the nearest feature point
    float f2;  // distance to the second nearest
    // The cell whose feature point is the nearest.
    int32_t cx = 0, cy = 0, cz = 0;
};

// One feature point per unit cell: the cell's centre moved by up to half a
// cell per axis, times jitter (0 to 1).
QMVec3 CellFeaturePoint(int32_t cx, int32_t cy, int32_t cz, float jitter, uint32_t seed);
CellularResult Cellular(QMVec3 p, float jitter, Distance distance, uint32_t seed);

}  // namespace qplug
