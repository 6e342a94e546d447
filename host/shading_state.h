#pragma once

#include <cstddef>
#include <optional>

#include "host/camera.h"
#include "host/host_math.h"
#include "host/shader_instance.h"

// The one place where a surface hit becomes the state the shader sees, for
// the built-in sphere and plane, for the user's meshes and for bakes alike.
namespace host {

// A surface point, whatever was hit.
struct ShadingHit {
    HostVec3 point;                       // internal (= world) space
    HostVec3 normal;                      // internal space, unit length
    const Mat4* worldToObject = nullptr;  // the hit object's placement
    bool hasUv = false;
    double uv[2] = {0.0, 0.0};  // the first UV set
    size_t shader = 0;          // which of the render's shader instances shades it
};

// What primary rays see: a camera and the surfaces in front of it.
class HitSource {
  public:
    virtual ~HitSource() = default;
    virtual const Camera& View() const = 0;
    // The nearest hit in front of the ray origin.
    virtual std::optional<ShadingHit> Trace(const Ray& ray) const = 0;
};

// Fills hostState for one call of the shader: point, the normal turned to
// face the incoming direction, the direction, the shader function, the
// object placement, the UV and the raster position (rasterWidth is the
// width the host ramp spans). Everything the library may have written in an
// earlier call (the normal for "Color+Bump") is replaced.
void FillShadingState(const ShadingHit& hit, HostVec3 direction, double rasterX, double rasterY,
                      int rasterWidth, miFunction* function, HostState& hostState);

}  // namespace host
