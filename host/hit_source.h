#pragma once

#include <cstddef>
#include <optional>

#include "host/camera.h"
#include "host/sample_shader.h"

// What primary rays see, for the built-in sphere and plane and for the
// user's meshes alike: a camera and the surfaces in front of it.
namespace host {

struct ShadingHit {
    // Where the ray met the surface; the pixel loop adds the ray's direction
    // and the raster position, and turns the normal to face the ray.
    ShadingSample sample;
    size_t shader = 0;  // which of the render's shaders shades it
};

class HitSource {
  public:
    virtual ~HitSource() = default;
    virtual const Camera& View() const = 0;
    // The nearest hit in front of the ray origin.
    virtual std::optional<ShadingHit> Trace(const Ray& ray) const = 0;
};

}  // namespace host
