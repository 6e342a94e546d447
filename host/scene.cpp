#include "host/scene.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Below this depth a point counts as lying in the eye's plane; keeps the
// raster projection finite.
constexpr double kMinimumDepth = 1e-12;

}  // namespace

Scene::Scene(int width, int height, ObjectKind object)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      object_(object),
      worldToCamera_(Translation({0.0, 0.0, -kEyeDistance})),
      cameraToWorld_(Translation({0.0, 0.0, kEyeDistance})),
      objectToWorld_(RotationZ(kObjectRotationDegrees) * UniformScaling(kObjectToWorldScale)),
      worldToObject_(UniformScaling(1.0 / kObjectToWorldScale) *
                     RotationZ(-kObjectRotationDegrees)) {}

Ray Scene::CameraRay(double rasterX, double rasterY) const {
    const double aspect = static_cast<double>(width_) / static_cast<double>(height_);
    const double ndcX = 2.0 * rasterX / width_ - 1.0;
    const double ndcY = 2.0 * rasterY / height_ - 1.0;
    const HostVec3 cameraDirection{ndcX * kTanHalfFieldOfView * aspect, ndcY * kTanHalfFieldOfView,
                                   -1.0};
    return {TransformPoint(cameraToWorld_, {}),
            Normalized(TransformVector(cameraToWorld_, cameraDirection))};
}

std::optional<SurfaceHit> Scene::Intersect(const Ray& ray) const {
    // Intersect in object space; the ray parameter t is shared by both spaces.
    const HostVec3 o = TransformPoint(worldToObject_, ray.origin);
    const HostVec3 d = TransformVector(worldToObject_, ray.direction);
    double t = -1.0;
    HostVec3 objectNormal;
    HostVec3 objectTangent{1.0, 0.0, 0.0};
    if (object_ == ObjectKind::kSphere) {
        const double a = DotProduct(d, d);
        const double b = 2.0 * DotProduct(o, d);
        const double c = DotProduct(o, o) - kSphereRadius * kSphereRadius;
        const double discriminant = b * b - 4.0 * a * c;
        if (discriminant < 0.0) {
            return std::nullopt;
        }
        const double root = std::sqrt(discriminant);
        const double near = (-b - root) / (2.0 * a);
        const double far = (-b + root) / (2.0 * a);
        t = near > 0.0 ? near : far;
        if (t <= 0.0) {
            return std::nullopt;
        }
        objectNormal = o + d * t;
        objectTangent = {-objectNormal.y, objectNormal.x, 0.0};
        if (DotProduct(objectTangent, objectTangent) < 1e-18) {
            objectTangent = {1.0, 0.0, 0.0};  // a pole
        }
    } else {
        if (d.z == 0.0) {
            return std::nullopt;
        }
        t = -o.z / d.z;
        const HostVec3 p = o + d * t;
        if (t <= 0.0 || std::fabs(p.x) > kPlaneHalfSize || std::fabs(p.y) > kPlaneHalfSize) {
            return std::nullopt;
        }
        objectNormal = {0.0, 0.0, 1.0};
    }
    SurfaceHit hit;
    hit.point = ray.origin + ray.direction * t;
    hit.normal = Normalized(TransformNormal(worldToObject_, objectNormal));
    if (DotProduct(hit.normal, ray.direction) > 0.0) {
        hit.normal = hit.normal * -1.0;
    }
    // Object to world is a rotation and a uniform scale, so directions keep
    // their angles.
    const HostVec3 tangent = TransformVector(objectToWorld_, objectTangent);
    hit.tangent = Normalized(tangent - hit.normal * DotProduct(tangent, hit.normal));
    return hit;
}

HostVec3 Scene::PointToRaster(HostVec3 p) const {
    const HostVec3 c = PointToCamera(p);
    const double aspect = static_cast<double>(width_) / static_cast<double>(height_);
    double depth = -c.z;
    if (std::fabs(depth) < kMinimumDepth) {
        depth = depth < 0.0 ? -kMinimumDepth : kMinimumDepth;
    }
    const double ndcX = c.x / (depth * kTanHalfFieldOfView * aspect);
    const double ndcY = c.y / (depth * kTanHalfFieldOfView);
    return {(ndcX + 1.0) * 0.5 * width_, (ndcY + 1.0) * 0.5 * height_, -c.z};
}

}  // namespace host
