#pragma once

// Integer hashing for deterministic patterns: the same cell gives the same
// number on every thread and every run, with no state at all.

#include <cmath>
#include <cstdint>

namespace qplug {

// A bijective 32-bit mixer with good avalanche.
inline uint32_t Mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = Mix32(seed ^ 0x9e3779b9U);
    h = Mix32(h ^ static_cast<uint32_t>(x));
    h = Mix32(h ^ static_cast<uint32_t>(y));
    return Mix32(h ^ static_cast<uint32_t>(z));
}

// In [0, 1).
inline float HashUnit(uint32_t h) {
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// The cell of a coordinate: floor, kept inside the i32 range (a coordinate
// that is not a number is cell 0), so that hashing any input is defined.
inline int32_t Cell(float v) {
    if (!(v > -1.0e9f)) {
        return v != v ? 0 : -1000000000;
    }
    if (v > 1.0e9f) {
        return 1000000000;
    }
    // floor without a call to the library: truncate, then step down for a
    // negative value with a fraction. Exact in this range.
    const int32_t truncated = static_cast<int32_t>(v);
    return truncated - static_cast<int32_t>(v < static_cast<float>(truncated));
}

}  // namespace qplug
