/*
 * Frames a flat square exactly with a camera and answers rays by intersecting the plane z = 0. The
 * hit's x and y serve as both its position and its UV.
 */
#include "host/texture_square.h"

namespace host {
namespace {

// The framing does not depend on this value, since the distance compensates: extent 1 gives middle
// 0.5 and distance 1.5.
constexpr double kTanHalfFov = 1.0 / 3.0;

CameraPlacement SquareView(double extent) {
    const double middle = extent * 0.5;
    // At distance d the view is 2 d tan(fov / 2) high: the square's side.
    const double distance = middle / kTanHalfFov;
    return {{middle, middle, distance}, {middle, middle, 0.0}, {0.0, 1.0, 0.0}, kTanHalfFov};
}

}  // namespace

TextureSquare::TextureSquare(int size, double extent)
    : camera_(size, size, SquareView(extent)), extent_(extent), identity_(UniformScaling(1.0)) {}

std::optional<ShadingHit> TextureSquare::Trace(const Ray& ray) const {
    // Also rules out division by zero for rays parallel to the plane.
    if (ray.direction.z >= 0.0) {
        return std::nullopt;
    }
    const double t = -ray.origin.z / ray.direction.z;
    const HostVec3 p = ray.origin + ray.direction * t;
    if (p.x < 0.0 || p.y < 0.0 || p.x > extent_ || p.y > extent_) {
        return std::nullopt;
    }
    ShadingHit hit;
    hit.sample.point = {p.x, p.y, 0.0};
    hit.sample.normal = {0.0, 0.0, 1.0};
    hit.sample.tangent = {1.0, 0.0, 0.0};
    // Points into this object, so a hit must not outlive the square.
    hit.sample.worldToObject = &identity_;
    hit.sample.hasUv = true;
    hit.sample.uv[0] = p.x;
    hit.sample.uv[1] = p.y;
    return hit;
}

}  // namespace host
