/*
 * Holds a sphere or a plane under one fixed placement and finds where a ray meets it. Intersect
 * solves for the ray parameter in object space, then builds the point, normal and tangent in world
 * space; Trace repackages that result for shading. Both matrices are set once in the constructor
 * and only read afterwards.
 */
#include "host/scene.h"

#include <algorithm>
#include <cmath>

namespace host {
// The second matrix is the inverse of the first, built by undoing the factors in reverse order; a
// change to one needs the matching change to the other.
Scene::Scene(int width, int height, ObjectKind object)
    : camera_(width, height,
              {{0.0, 0.0, kEyeDistance}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, kTanHalfFieldOfView}),
      object_(object),
      objectToWorld_(RotationZ(kObjectRotationDegrees) * UniformScaling(kObjectToWorldScale)),
      worldToObject_(UniformScaling(1.0 / kObjectToWorldScale) *
                     RotationZ(-kObjectRotationDegrees)) {}

std::optional<SurfaceHit> Scene::Intersect(const Ray& ray) const {
    // Intersect in object space; the ray parameter t is shared by both spaces.
    const HostVec3 o = TransformPoint(worldToObject_, ray.origin);
    // The direction must not be normalized here, or t would no longer fit the world ray. From
    // (0,0,4) along (0,0,-1), o is (0,0,8) and d is (0,0,-2); the sphere gives t = 3, hence world
    // point (0,0,1).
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
        // With the origin inside the sphere the near root is not positive, so the far one is the
        // hit.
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
        // A ray parallel to the plane would divide by zero below.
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
    // Removes any part along the normal before normalizing, which keeps the tangent perpendicular
    // to it.
    hit.tangent = Normalized(tangent - hit.normal * DotProduct(tangent, hit.normal));
    return hit;
}

std::optional<ShadingHit> Scene::Trace(const Ray& ray) const {
    const std::optional<SurfaceHit> surface = Intersect(ray);
    if (!surface) {
        return std::nullopt;
    }
    ShadingHit hit;
    hit.sample.point = surface->point;
    hit.sample.normal = surface->normal;
    hit.sample.tangent = surface->tangent;
    // The hit points into this scene, so the scene must outlive it.
    hit.sample.worldToObject = &worldToObject_;
    return hit;
}

}  // namespace host
