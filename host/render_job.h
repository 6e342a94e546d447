#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/hit_source.h"
#include "host/image_region.h"
#include "host/sample_shader.h"

// The pixel loop: shoots the primary rays of every pixel sample, shades each
// hit into every channel of the image (the colour and the extra outputs)
// and keeps each pixel's average as floats. Tiles are handed out to the
// threads one at a time, and every pixel is computed from its own samples
// only, so the image does not depend on the thread count, and a region of
// it is the same as that part of the whole.
namespace host {

// Ray misses get this colour (opaque) and 0 in every extra output.
inline constexpr float kBackground[4] = {0.2f, 0.2f, 0.25f, 1.0f};

// Side of the square tiles the threads take, in pixels.
inline constexpr int kTileSize = 16;

struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;           // RGBA, then the extra outputs' channels
    std::vector<float> pixels;  // rows top to bottom, channels per pixel

    const float* Pixel(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * channels];
    }
    float* Pixel(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

struct RenderSettings {
    int threads = 1;         // at least 1
    int samplesPerSide = 1;  // samplesPerSide squared samples per pixel
    // The part of the camera's image to render; empty: all of it.
    ImageRegion region;
};

struct RenderStats {
    double seconds = 0.0;
    uint64_t pixelSamples = 0;
    uint64_t shadingSamples = 0;  // calls of the shader
    int threads = 0;              // threads that rendered: never more than tiles
};

// Called on the calling thread now and then, with work done and work in all.
using ProgressFunction = std::function<void(int done, int total)>;

// Renders what scene's camera sees into image (the size of the region). A
// hit is shaded by shaders[hit.shader]; hits naming no shader get the
// background. Every shader gives the same channels. Throws
// std::invalid_argument without shaders or when their channels differ, and
// std::system_error when a thread cannot be started.
RenderStats RenderImage(const HitSource& scene, std::span<const SampleShader* const> shaders,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress);

// The same with one shader for every hit.
RenderStats RenderImage(const HitSource& scene, const SampleShader& shader,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress);

// Runs work(i) for every i below count on up to threads threads (work items
// handed out one at a time), reporting progress from the calling thread.
// Returns the number of threads used. Throws std::system_error when no
// thread could be started; the started ones finish first.
int RunParallel(int count, int threads, const std::function<void(int)>& work,
                const ProgressFunction& progress);

}  // namespace host
