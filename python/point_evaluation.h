#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kve_interface.h"

// Evaluates a texture at many points through the engine interface, spread
// over threads. The points go to the engine in blocks (kve::EvaluateBlock),
// each point's value exactly what its own Evaluate call answers, so the
// values do not depend on the thread count.
namespace pyquintrel {

// The bump sample size and scale of the shader's defaults (bump size 1 %,
// scale 1), so that "bump" values match the renderer's.
inline constexpr float kBumpSampleSize = 1.0f * 0.01f;
inline constexpr float kBumpScale = 1.0f;

struct PointBatch {
    const float* points = nullptr;   // count x 3
    const float* normals = nullptr;  // count x 3, or null for (0, 0, 1)
    size_t count = 0;
    float frame = 1.0f;
    int32_t attribute = KVE_ATTR_COLOR;
    // The first value in the first three columns (a grey colour) instead of
    // the engine's three values.
    bool grey = false;
};

// Writes count x 4 values to out: the engine's three values, then 1. At
// most threads threads (at least 1, the calling thread among them), never
// more than the chunks of work; fewer when the system starts no more.
void EvaluatePoints(KVE_Instance* instance, const PointBatch& batch, int threads, float* out);

}  // namespace pyquintrel
