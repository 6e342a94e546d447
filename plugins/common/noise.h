#pragma once

// Procedural noise for quintrel's components: gradient and value noise,
// fractal sums with an octave cut-off by sample size, and cellular noise.
// Pure functions of their arguments (integer hashing, no tables, no state):
// safe on any thread, no allocation.

#include <quintrel/component.h>

#include <cstdint>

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

enum class Distance : int32_t { kEuclidean = 0, kManhattan = 1, kChebyshev = 2 };

struct CellularResult {
    float f1;  // distance to the nearest feature point
    float f2;  // distance to the second nearest
};

// One feature point per unit cell: the cell's centre moved by up to half a
// cell per axis, times jitter (0 to 1).
QMVec3 CellFeaturePoint(int32_t cx, int32_t cy, int32_t cz, float jitter, uint32_t seed);
CellularResult Cellular(QMVec3 p, float jitter, Distance distance, uint32_t seed);

}  // namespace qplug
