#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/scene.h"
#include "host/shader_instance.h"
#include "quintrel/mi_shader.h"

// The pixel loop: shoots the primary rays of every pixel sample, calls the
// shader for each hit and fills an 8-bit RGBA image. Rows are handed out to
// the threads one at a time, and every pixel is computed from its own
// samples only, so the image does not depend on the thread count.
namespace host {

using ShadeFunction = miBoolean (*)(miColor* result, miState* state, ParameterBlock* parameters);

// Ray misses get this colour (opaque).
inline constexpr float kBackground[4] = {0.2f, 0.2f, 0.25f, 1.0f};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes per pixel
    // The same pixels before ToByte: the mean of their samples, unclamped.
    std::vector<float> linear;
};

struct RenderSettings {
    int threads = 1;         // at least 1
    int samplesPerSide = 1;  // samplesPerSide squared samples per pixel
};

struct RenderStats {
    double seconds = 0.0;
    uint64_t pixelSamples = 0;
    uint64_t shadingSamples = 0;  // calls of the shader
    int threads = 0;              // threads that rendered: never more than rows
};

// Called on the calling thread now and then, with rows done and rows in all.
using ProgressFunction = std::function<void(int done, int total)>;

// Renders scene with the shader into image. Throws std::system_error when
// a thread cannot be started.
RenderStats RenderImage(const Scene& scene, ShaderInstance& instance, ShadeFunction shade,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress);

// Float colour component to an 8-bit value: clamped to 0..1, rounded, NaN 0.
uint8_t ToByte(float value);

}  // namespace host
