#pragma once

#include <optional>

#include "host/camera.h"
#include "host/hit_source.h"
#include "host/host_math.h"

// The texture's own square: the plane z = 0 of texture space seen straight
// on, so that an image of size x size shows U from 0 to extent left to right
// and V from 0 to extent bottom to top, one texel per 1/size. Internal,
// world and object space are all texture space here; the normal is +Z and
// the tangent +U.
namespace host {

class TextureSquare : public HitSource {
  public:
    TextureSquare(int size, double extent);

    const Camera& View() const override { return camera_; }
    std::optional<ShadingHit> Trace(const Ray& ray) const override;

  private:
    Camera camera_;
    double extent_;
    Mat4 identity_;
};

}  // namespace host
