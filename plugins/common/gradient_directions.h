#pragma once

// The directions of gradient noise, shared by the one-point code
// (noise.cpp) and the many-point code (noise_batch.cpp), which must agree to
// the bit.

#include <array>
#include <cstdint>

namespace qplug {

// The twelve cube-edge directions (four repeated), indexed by the low four
// bits of a hash: Perlin's improved-noise set. Each direction has one zero
// component and two of 1 or -1.
struct GradientDirection {
    float x, y, z;
};
inline constexpr GradientDirection kGradientDirections[16] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1},
};

// The dot product of a direction with an offset is the sum of two of the
// offset's components, each with the direction's sign: which two, and the
// signs. Adding just those two (rather than three products) keeps a zero
// product's sign out of the sum, so that a vector unit can pick the terms
// with bit operations and get the same bits.
struct GradientTerms {
    int first, second;  // axes 0, 1, 2
    float firstSign, secondSign;
};

constexpr std::array<GradientTerms, 16> MakeGradientTerms() {
    std::array<GradientTerms, 16> terms{};
    for (int i = 0; i < 16; ++i) {
        const float axis[3] = {kGradientDirections[i].x, kGradientDirections[i].y,
                               kGradientDirections[i].z};
        const int first = axis[0] != 0.0f ? 0 : 1;
        const int second = axis[2] != 0.0f ? 2 : 1;
        terms[i] = {first, second, axis[first], axis[second]};
    }
    return terms;
}
inline constexpr std::array<GradientTerms, 16> kGradientTerms = MakeGradientTerms();

}  // namespace qplug
