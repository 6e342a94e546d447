#pragma once

// The directions of gradient noise, shared by the one-point code
// (noise.cpp) and the many-point code (noise_batch.cpp), which must agree to
// the bit.

#include <array>
#include <cstdint>

namespace qplug {

// The twelve cube-edge directions (four repeated), indexed by the low four
// bits of a hash. A table rather than branches: the bits are random, so
// branches on them are mispredicted half the time, which made noise several
// times slower. Each direction has one zero component, so the dot product
// adds the same two terms as picking them would.
struct GradientDirection {
    float x, y, z;
};
inline constexpr GradientDirection kGradientDirections[16] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1},
};

// One axis of the table as signed bytes (1, 0 or -1 as 0xff), for a vector
// byte lookup.
constexpr std::array<uint8_t, 16> GradientDirectionCodes(int axis) {
    std::array<uint8_t, 16> codes{};
    for (int i = 0; i < 16; ++i) {
        const GradientDirection& d = kGradientDirections[i];
        const float v = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
        codes[i] = v > 0.0f ? uint8_t{1} : v < 0.0f ? uint8_t{0xff} : uint8_t{0};
    }
    return codes;
}

}  // namespace qplug
