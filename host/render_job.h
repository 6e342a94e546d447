#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/sample_shader.h"
#include "host/scene.h"
#include "host/shader_instance.h"
#include "quintrel/mi_shader.h"

// The pixel loop: shoots the primary rays of every pixel sample, shades each
// hit into every channel of the image (the colour and the extra outputs)
// and keeps each pixel's average as floats. Rows are handed out to
// the threads one at a time, and every pixel is computed from its own
// samples only, so the image does not depend on the thread count.
namespace host {

// Ray misses get this colour (opaque) and 0 in every extra output.
inline constexpr float kBackground[4] = {0.2f, 0.2f, 0.25f, 1.0f};

struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;           // RGBA, then the extra outputs' channels
    std::vector<float> pixels;  // rows top to bottom, channels per pixel

    const float* Pixel(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * channels];
    }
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
RenderStats RenderImage(const Scene& scene, const SampleShader& shader,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress);

}  // namespace host
