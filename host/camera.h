#pragma once

#include "host/host_math.h"

// A pinhole camera and the spaces it defines.
//
// Camera space has the eye at its origin, +X right, +Y up, looking down -Z.
// Raster space has x from 0 (left edge) to width (right edge), y from 0
// (bottom edge) to height (top edge), and z the distance in front of the eye
// (-z of camera space). Pixels are square; their centres are at half-integer
// raster positions.
namespace host {

struct Ray {
    HostVec3 origin;
    HostVec3 direction;  // unit length
};

struct CameraPlacement {
    HostVec3 from{0.0, 0.0, 4.0};
    HostVec3 to{0.0, 0.0, 0.0};
    HostVec3 up{0.0, 1.0, 0.0};
    double tanHalfVerticalFov = 1.0 / 3.0;
};

class Camera {
  public:
    // A width or height below 1 counts as 1. An up direction along the view
    // is replaced by another axis, and an eye on its target looks down -Z.
    Camera(int width, int height, const CameraPlacement& placement);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const CameraPlacement& Placement() const { return placement_; }

    // The primary ray through a raster position.
    Ray CameraRay(double rasterX, double rasterY) const;

    HostVec3 PointToCamera(HostVec3 p) const { return TransformPoint(worldToCamera_, p); }
    HostVec3 VectorToCamera(HostVec3 v) const { return TransformVector(worldToCamera_, v); }
    HostVec3 PointToRaster(HostVec3 p) const;

  private:
    int width_;
    int height_;
    CameraPlacement placement_;
    Mat4 worldToCamera_;
    Mat4 cameraToWorld_;
};

}  // namespace host
