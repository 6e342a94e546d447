#pragma once

#include "host/host_math.h"
#include "host/shader_instance.h"
#include "quintrel/mi_shader.h"

// What the pixel loop and the bake shade with: one surface sample in, a
// fixed number of channel values out. It knows nothing of cameras or
// objects, so the sphere, the user's meshes and a bake all hand it samples
// the same way.
namespace host {

struct ShadingSample {
    HostVec3 point;   // internal space
    HostVec3 normal;  // internal space, unit length, facing the ray
    // Internal space, unit length, perpendicular to the normal: the
    // surface's first texture direction (+U of a mesh's UV layout).
    HostVec3 tangent;
    // The bitangent (+V) is handedness * normal x tangent: -1 where a UV
    // layout is mirrored.
    double handedness = 1.0;
    HostVec3 direction;  // of the ray, unit length
    double rasterX = 0.0;
    double rasterY = 0.0;
    int rasterWidth = 0;                  // the width the host ramp spans
    const Mat4* worldToObject = nullptr;  // the hit object's placement; null: world
    bool hasUv = false;
    double uv[2] = {0.0, 0.0};  // the first UV set
};

class SampleShader {
  public:
    virtual ~SampleShader() = default;

    // The values Shade and FillBackground write: 4 (RGBA) and then any more.
    virtual int ChannelCount() const = 0;

    // The channels of a ray that misses.
    virtual void FillBackground(const float background[4], float* out) const = 0;

    // Shades one sample on a rendering thread; out receives ChannelCount()
    // values. hostState is the thread's own; its camera must be set.
    virtual void Shade(HostState& hostState, const ShadingSample& sample, float* out) const = 0;

    // Shades count samples (at most kShadeBlockSamples), sample i with
    // states[i], a state of its own whose camera is set; out receives
    // count x ChannelCount() values, sample after sample, each exactly what
    // Shade gives that sample. This one shades them one by one.
    virtual void ShadeBlock(HostState* states, const ShadingSample* samples, int count,
                            float* out) const;
};

// The most samples a ShadeBlock call takes: the shader library's block.
inline constexpr int kShadeBlockSamples = QUINTRELMR_BLOCK_SAMPLES;

// Fills a state for one call of the shader: point, normal, direction, the
// shader, the object placement, the UV and the raster position. Everything
// the library may have written in an earlier call (the normal for
// "Color+Bump") is replaced.
void FillState(HostState& hostState, const ShadingSample& sample, miFunction* shader);

}  // namespace host
