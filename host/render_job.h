#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/image_region.h"
#include "host/shader_instance.h"
#include "host/shading_state.h"
#include "quintrel/mi_shader.h"

// The pixel loop: shoots the primary rays of every pixel sample, calls the
// shader for each hit and fills an 8-bit RGBA image. Tiles are handed out to
// the threads one at a time, and every pixel is computed from its own
// samples only, so the image does not depend on the thread count, and a
// region of it is the same as that part of the whole.
namespace host {

using ShadeFunction = miBoolean (*)(miColor* result, miState* state, ParameterBlock* parameters);

// Ray misses get this colour (opaque).
inline constexpr float kBackground[4] = {0.2f, 0.2f, 0.25f, 1.0f};

// Side of the square tiles the threads take, in pixels.
inline constexpr int kTileSize = 16;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes per pixel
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

// Renders what scene's camera sees into image (the size of the region).
// A hit is shaded by instances[hit.shader]; hits naming no instance get the
// background. Throws std::system_error when a thread cannot be started.
RenderStats RenderImage(const HitSource& scene, std::span<ShaderInstance* const> instances,
                        ShadeFunction shade, const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress);

// Float colour component to an 8-bit value: clamped to 0..1, rounded, NaN 0.
uint8_t ToByte(float value);

// Runs work(i) for every i below count on up to threads threads (work items
// handed out one at a time), reporting progress from the calling thread.
// Returns the number of threads used. Throws std::system_error when no
// thread could be started; the started ones finish first.
int RunParallel(int count, int threads, const std::function<void(int)>& work,
                const ProgressFunction& progress);

}  // namespace host
