#pragma once

#include <vector>

// The default light of the physically based look: a photo studio made of
// numbers, not photographs. A sky gradient above the horizon, a darker
// floor below it, and three soft round lights: a warm key high on the
// viewer's left, a cool fill low on the right and a rim light behind.
// The picture is equirectangular in the layout EnvironmentMap reads.
namespace host {

inline constexpr int kStudioWidth = 512;
inline constexpr int kStudioHeight = 256;

// width x height RGB pixels of scene-linear radiance, rows top to bottom.
std::vector<float> StudioEnvironment(int width, int height);

}  // namespace host
