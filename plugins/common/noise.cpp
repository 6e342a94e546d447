#include "common/noise.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/gradient_directions.h"
#include "common/hash.h"
#include "common/noise_batch.h"

namespace qplug {

namespace {

struct Lattice {
    int32_t cell;
    float frac;  // 0 to 1 within the cell
};

Lattice Split(float v) {
    const int32_t cell = Cell(v);
    float frac = v - static_cast<float>(cell);
    if (!(frac >= 0.0f)) {
        frac = 0.0f;
    }
    return {cell, std::min(frac, 1.0f)};
}

float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// A table rather than branches: the bits are random, so branches on them
// are mispredicted half the time, which made noise several times slower.
float Grad(uint32_t h, float x, float y, float z) {
    const GradientTerms& t = kGradientTerms[h & 15u];
    const float offset[3] = {x, y, z};
    return t.firstSign * offset[t.first] + t.secondSign * offset[t.second];
}

// The hashes of a lattice cell's eight corners, corner i at (dx, dy, dz) =
// (i & 1, i >> 1 & 1, i >> 2 & 1): Hash3 of each, sharing the steps that
// corners with the same x, or x and y, have in common.
void CornerHashes(int32_t x, int32_t y, int32_t z, uint32_t seed, uint32_t out[8]) {
    const uint32_t h = SeedHash(seed);
    for (int dx = 0; dx < 2; ++dx) {
        const uint32_t hx = Mix32(h ^ static_cast<uint32_t>(x + dx));
        for (int dy = 0; dy < 2; ++dy) {
            const uint32_t hxy = Mix32(hx ^ static_cast<uint32_t>(y + dy));
            out[dx | dy << 1] = Mix32(hxy ^ static_cast<uint32_t>(z));
            out[dx | dy << 1 | 4] = Mix32(hxy ^ static_cast<uint32_t>(z + 1));
        }
    }
}

float ClampedOctaves(const Fractal& f) {
    return std::clamp(std::isfinite(f.octaves) ? f.octaves : 0.0f, 0.0f,
                      static_cast<float>(kMaxOctaves));
}

// Octave i has wavelength lacunarity^-i; it is kept while that is at least
// two samples. octaves is ClampedOctaves(f).
float LimitWith(const Fractal& f, float octaves, float logLacunarity) {
    if (!(f.sampleSize > 0.0f) || !(f.lacunarity > 1.0f) || !std::isfinite(f.sampleSize)) {
        return octaves;
    }
    const float usable = 1.0f + std::log(1.0f / (2.0f * f.sampleSize)) / logLacunarity;
    return std::clamp(usable, 0.0f, octaves);
}

}  // namespace

float GradientNoise(QMVec3 p, uint32_t seed) {
    const Lattice x = Split(p.x), y = Split(p.y), z = Split(p.z);
    const float u = Fade(x.frac), v = Fade(y.frac), w = Fade(z.frac);
    uint32_t hashes[8];
    CornerHashes(x.cell, y.cell, z.cell, seed, hashes);
    float corner[8];
    for (int i = 0; i < 8; ++i) {
        const int dx = i & 1, dy = (i >> 1) & 1, dz = (i >> 2) & 1;
        corner[i] = Grad(hashes[i], x.frac - static_cast<float>(dx),
                         y.frac - static_cast<float>(dy), z.frac - static_cast<float>(dz));
    }
    const float x00 = Lerp(corner[0], corner[1], u), x10 = Lerp(corner[2], corner[3], u);
    const float x01 = Lerp(corner[4], corner[5], u), x11 = Lerp(corner[6], corner[7], u);
    // Sampled extremes stay near 0.99; the clamp only guarantees the range.
    return std::clamp(Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w), -1.0f, 1.0f);
}

float ValueNoise(QMVec3 p, uint32_t seed) {
    const Lattice x = Split(p.x), y = Split(p.y), z = Split(p.z);
    const float u = Fade(x.frac), v = Fade(y.frac), w = Fade(z.frac);
    uint32_t hashes[8];
    CornerHashes(x.cell, y.cell, z.cell, seed ^ 0x5bd1e995U, hashes);
    float corner[8];
    for (int i = 0; i < 8; ++i) {
        corner[i] = HashUnit(hashes[i]);
    }
    const float x00 = Lerp(corner[0], corner[1], u), x10 = Lerp(corner[2], corner[3], u);
    const float x01 = Lerp(corner[4], corner[5], u), x11 = Lerp(corner[6], corner[7], u);
    return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float OctaveLimit(const Fractal& f) {
    return LimitWith(f, ClampedOctaves(f), f.lacunarity > 1.0f ? std::log(f.lacunarity) : 0.0f);
}

FractalNoise::FractalNoise() : kernels_(ChosenFractalKernels()) {}

void FractalNoise::Replan(const Fractal& f, const uint32_t key[3]) {
    octaves_ = ClampedOctaves(f);
    float amplitude = 1.0f;
    float frequency = 1.0f;
    norm_ = 0.0f;
    declared_ = 0;
    for (int i = 0; i < kMaxOctaves && static_cast<float>(i) < octaves_; ++i) {
        const float declared = std::min(1.0f, octaves_ - static_cast<float>(i));
        norm_ += amplitude * declared;
        frequency_[i] = frequency;
        scaled_[i] = amplitude * declared;
        declared_ = i + 1;
        amplitude *= f.gain;
        frequency *= f.lacunarity;
    }
    logLacunarity_ = f.lacunarity > 1.0f ? std::log(f.lacunarity) : 0.0f;
    whole_ = declared_ > 0 && octaves_ - static_cast<float>(declared_ - 1) >= 1.0f;
    std::copy(key, key + 3, planned_);
    havePlan_ = true;
}

// The octaves that contribute are the first ones (the fade-out weight falls
// with the octave).
inline int FractalNoise::Contributing(const Fractal& f, uint32_t seed, float& limit, bool& whole) {
    Plan(f);
    // Mostly no octave is cut off: every weight is then 1, and leaving out
    // the multiplication by it changes no bit. Without a sample size the
    // limit is the octaves, and every declared octave contributes.
    limit = octaves_;
    whole = whole_;
    int count = declared_;
    if (f.sampleSize > 0.0f) {
        limit = LimitWith(f, octaves_, logLacunarity_);
        whole = declared_ > 0 && limit - static_cast<float>(declared_ - 1) >= 1.0f;
        if (!whole) {
            count = 0;
            while (count < declared_ && limit - static_cast<float>(count) > 0.0f) {
                ++count;
            }
        }
    }
    if (seed != hashedSeed_ || count > hashedCount_) {
        for (int i = 0; i < count; ++i) {
            seedHash_[i] = SeedHash(seed + kOctaves.seedStep[static_cast<size_t>(i)]);
        }
        hashedSeed_ = seed;
        hashedCount_ = count;
    }
    return count;
}

// The octaves' terms are computed side by side and summed in octave order,
// each with the weight of a sum made one octave at a time: scaled_[k] *
// weight * n is (scaled_[k] * weight) * n, the factor the kernel takes.
float FractalNoise::Sum(QMVec3 p, const Fractal& f, uint32_t seed, FractalSumFn kernel) {
    float limit;
    bool whole;
    const int count = Contributing(f, seed, limit, whole);
    const float* factor = scaled_;
    alignas(64) float weighted[kMaxOctaves];
    if (!whole) {
        std::fill(std::begin(weighted), std::end(weighted), 0.0f);
        for (int k = 0; k < count; ++k) {
            weighted[k] = scaled_[k] * std::clamp(limit - static_cast<float>(k), 0.0f, 1.0f);
        }
        factor = weighted;
    }
    const float sum = kernel(p, seedHash_, frequency_, factor, static_cast<size_t>(count));
    return norm_ > 0.0f ? sum / norm_ : 0.0f;
}

float FractalNoise::Fbm(QMVec3 p, const Fractal& f, uint32_t seed) {
    return Sum(p, f, seed, kernels_.fbm);
}

float FractalNoise::Turbulence(QMVec3 p, const Fractal& f, uint32_t seed) {
    return Sum(p, f, seed, kernels_.turbulence);
}

// Each octave's ridge is weighted by the previous one, so detail gathers on
// the ridges: a chain from octave to octave, summed after the noise.
float FractalNoise::Ridged(QMVec3 p, const Fractal& f, uint32_t seed) {
    float limit;
    bool whole;
    const int count = Contributing(f, seed, limit, whole);
    alignas(64) float noise[kMaxOctaves];
    kernels_.octaves(p, seedHash_, frequency_, static_cast<size_t>(count), noise);
    float sum = 0.0f;
    float previous = 1.0f;
    for (int k = 0; k < count; ++k) {
        const float ridge = 1.0f - std::fabs(noise[k]);
        const float signal = ridge * ridge * std::clamp(previous * 2.0f, 0.0f, 1.0f);
        previous = signal;
        if (whole) {
            sum += scaled_[k] * signal;
        } else {
            const float weight = std::clamp(limit - static_cast<float>(k), 0.0f, 1.0f);
            sum += scaled_[k] * weight * signal;
        }
    }
    return norm_ > 0.0f ? sum / norm_ : 0.0f;
}

QMVec3 FractalNoise::FbmVector(QMVec3 p, const Fractal& f, uint32_t seed) {
    return {Fbm(p, f, seed), Fbm({p.x + 31.7f, p.y - 11.3f, p.z + 5.9f}, f, seed + 1u),
            Fbm({p.x - 7.1f, p.y + 23.9f, p.z - 19.3f}, f, seed + 2u)};
}

float Fbm(QMVec3 p, const Fractal& f, uint32_t seed) {
    return FractalNoise().Fbm(p, f, seed);
}

float Turbulence(QMVec3 p, const Fractal& f, uint32_t seed) {
    return FractalNoise().Turbulence(p, f, seed);
}

float Ridged(QMVec3 p, const Fractal& f, uint32_t seed) {
    return FractalNoise().Ridged(p, f, seed);
}

QMVec3 FbmVector(QMVec3 p, const Fractal& f, uint32_t seed) {
    return FractalNoise().FbmVector(p, f, seed);
}

QMVec3 CellFeaturePoint(int32_t cx, int32_t cy, int32_t cz, float jitter, uint32_t seed) {
    const float j = std::clamp(std::isfinite(jitter) ? jitter : 0.0f, 0.0f, 1.0f);
    const uint32_t h = Hash3(cx, cy, cz, seed ^ 0x27d4eb2fU);
    const float ox = HashUnit(h) - 0.5f;
    const float oy = HashUnit(Mix32(h ^ 0x165667b1U)) - 0.5f;
    const float oz = HashUnit(Mix32(h ^ 0xd3a2646cU)) - 0.5f;
    return {static_cast<float>(cx) + 0.5f + j * ox, static_cast<float>(cy) + 0.5f + j * oy,
            static_cast<float>(cz) + 0.5f + j * oz};
}

CellularResult Cellular(QMVec3 p, float jitter, Distance distance, uint32_t seed) {
    const int32_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    float f1 = 1e30f, f2 = 1e30f;
    int32_t nx = cx, ny = cy, nz = cz;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QMVec3 f = CellFeaturePoint(cx + dx, cy + dy, cz + dz, jitter, seed);
                const float ax = std::fabs(p.x - f.x), ay = std::fabs(p.y - f.y),
                            az = std::fabs(p.z - f.z);
                float d;
                switch (distance) {
                    case Distance::kManhattan:
                        d = ax + ay + az;
                        break;
                    case Distance::kChebyshev:
                        d = std::max(ax, std::max(ay, az));
                        break;
                    default:
                        d = std::sqrt(ax * ax + ay * ay + az * az);
                        break;
                }
                if (d < f1) {
                    f2 = f1;
                    f1 = d;
                    nx = cx + dx;
                    ny = cy + dy;
                    nz = cz + dz;
                } else if (d < f2) {
                    f2 = d;
                }
            }
        }
    }
    return {f1, f2, nx, ny, nz};
}

}  // namespace qplug
