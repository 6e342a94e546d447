#pragma once

#include "host/host_math.h"
#include "host/shader_instance.h"
#include "quintrel/mi_shader.h"

// What the pixel loop shades with: one surface sample in, a fixed number of
// channel values out. It knows nothing of cameras or objects, so a bake or a
// scene render hands it samples as the image host does.
namespace host {

struct ShadingSample {
    HostVec3 point;      // internal space
    HostVec3 normal;     // internal space, unit length, facing the ray
    HostVec3 tangent;    // internal space, unit length, perpendicular to normal
    HostVec3 direction;  // of the ray, unit length
    double rasterX = 0.0;
    double rasterY = 0.0;
};

class SampleShader {
  public:
    virtual ~SampleShader() = default;

    // The values Shade and FillBackground write: 4 (RGBA) and then any more.
    virtual int ChannelCount() const = 0;

    // The channels of a ray that misses.
    virtual void FillBackground(const float background[4], float* out) const = 0;

    // Shades one sample on a rendering thread; out receives ChannelCount()
    // values. hostState is the thread's own; its scene must be set.
    virtual void Shade(HostState& hostState, const ShadingSample& sample, float* out) const = 0;
};

// Fills a state for the sample: point, normal, direction, raster position
// and the shader.
void FillState(HostState& hostState, const ShadingSample& sample, miFunction* shader);

}  // namespace host
