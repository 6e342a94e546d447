#pragma once

#include <optional>

#include "host/camera.h"
#include "host/hit_source.h"
#include "host/host_math.h"

// The render host's one-object scene and its coordinate spaces.
//
// Internal space is world space: shading points, normals and ray directions
// handed to the shader are world coordinates. World space is right-handed
// with +Y up. The camera sits at (0, 0, 4) looking down -Z; camera space has
// the eye at its origin, +X right, +Y up, looking down -Z. Object space is
// world space rotated by -30 degrees about Z and scaled by 2 (object to world
// is a 30 degree rotation about Z followed by a scale of 0.5). Raster space
// has x from 0 (left edge) to width (right edge), y from 0 (bottom edge) to
// height (top edge), and z the distance in front of the eye (-z of camera
// space). Pixel centres are at half-integer raster positions.
namespace host {

// kSquare is not this scene's: it is the texture's own square
// (TextureSquare), which replaces the scene for that render.
enum class ObjectKind { kSphere, kPlane, kSquare };

struct SurfaceHit {
    HostVec3 point;   // internal space
    HostVec3 normal;  // internal space, unit length, facing the ray
    // Internal space, unit length, perpendicular to the normal: the
    // surface's first texture direction (object +X on the plane, east on
    // the sphere), so that tangent, normal x tangent and normal make the
    // right-handed tangent frame of normal maps.
    HostVec3 tangent;
};

class Scene : public HitSource {
  public:
    Scene(int width, int height, ObjectKind object);

    int Width() const { return camera_.Width(); }
    int Height() const { return camera_.Height(); }
    ObjectKind Object() const { return object_; }
    const Camera& View() const override { return camera_; }
    const Mat4& WorldToObject() const { return worldToObject_; }

    // The primary ray through a raster position.
    Ray CameraRay(double rasterX, double rasterY) const {
        return camera_.CameraRay(rasterX, rasterY);
    }
    // The nearest hit of the object in front of the ray origin.
    std::optional<SurfaceHit> Intersect(const Ray& ray) const;
    // The same hit as the shader sees it (shader instance 0).
    std::optional<ShadingHit> Trace(const Ray& ray) const override;

    // Conversions from internal space.
    HostVec3 PointToWorld(HostVec3 p) const { return p; }
    HostVec3 PointToCamera(HostVec3 p) const { return camera_.PointToCamera(p); }
    HostVec3 PointToObject(HostVec3 p) const { return TransformPoint(worldToObject_, p); }
    HostVec3 PointToRaster(HostVec3 p) const { return camera_.PointToRaster(p); }
    HostVec3 VectorToWorld(HostVec3 v) const { return v; }
    HostVec3 VectorToCamera(HostVec3 v) const { return camera_.VectorToCamera(v); }
    HostVec3 VectorToObject(HostVec3 v) const { return TransformVector(worldToObject_, v); }

    // Placement of the eye and the object, for documentation and tests.
    static constexpr double kEyeDistance = 4.0;
    static constexpr double kTanHalfFieldOfView = 1.0 / 3.0;  // vertical
    static constexpr double kObjectRotationDegrees = 30.0;
    static constexpr double kObjectToWorldScale = 0.5;
    static constexpr double kSphereRadius = 2.0;   // object units (1 in world)
    static constexpr double kPlaneHalfSize = 4.0;  // object units (2 in world)

  private:
    Camera camera_;
    ObjectKind object_;
    Mat4 objectToWorld_;
    Mat4 worldToObject_;
};

}  // namespace host
