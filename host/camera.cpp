/*
 * Turns a placement into three perpendicular unit axes, kept as a matrix and its inverse, and
 * projects both ways with them. CameraRay leads from raster to world and PointToRaster back. Both
 * must use the same field of view and aspect, or points would not land on the pixel whose ray sees
 * them.
 */
#include "host/camera.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Below this depth a point counts as lying in the eye's plane; keeps the
// raster projection finite.
constexpr double kMinimumDepth = 1e-12;

}  // namespace

Camera::Camera(int width, int height, const CameraPlacement& placement)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), placement_(placement) {
    HostVec3 back = placement.from - placement.to;  // camera +Z
    // Written as a negated "greater than" so that a NaN length also takes the fallback.
    if (!(Length(back) > 0.0)) {
        back = {0.0, 0.0, 1.0};
    }
    back = Normalized(back);
    HostVec3 right = CrossProduct(placement.up, back);
    // With back of unit length, the cross product is as long as up times the sine of their angle,
    // so the limit scales with up. A zero up fails too, as 0 > 0 is false.
    if (!(Length(right) > 1e-9 * Length(placement.up))) {
        // The substitute must not lie along back. Looking straight down, back is (0, 1, 0), and -Z
        // gives right = (1, 0, 0).
        const HostVec3 other = std::fabs(back.y) < 0.9 ? HostVec3{0, 1, 0} : HostVec3{0, 0, -1};
        right = CrossProduct(other, back);
    }
    right = Normalized(right);
    const HostVec3 up = CrossProduct(back, right);
    const HostVec3 axes[3] = {right, up, back};
    for (int i = 0; i < 3; ++i) {
        cameraToWorld_.m[0][i] = axes[i].x;
        cameraToWorld_.m[1][i] = axes[i].y;
        cameraToWorld_.m[2][i] = axes[i].z;
        worldToCamera_.m[i][0] = axes[i].x;
        worldToCamera_.m[i][1] = axes[i].y;
        worldToCamera_.m[i][2] = axes[i].z;
        // A rotation's inverse is its transpose, hence the axes as rows; this offset sends the eye
        // to the origin.
        worldToCamera_.m[i][3] = -DotProduct(axes[i], placement.from);
    }
    cameraToWorld_.m[0][3] = placement.from.x;
    cameraToWorld_.m[1][3] = placement.from.y;
    cameraToWorld_.m[2][3] = placement.from.z;
}

Ray Camera::CameraRay(double rasterX, double rasterY) const {
    const double aspect = static_cast<double>(width_) / static_cast<double>(height_);
    const double tanHalf = placement_.tanHalfVerticalFov;
    const double ndcX = 2.0 * rasterX / width_ - 1.0;
    const double ndcY = 2.0 * rasterY / height_ - 1.0;
    // On the plane one unit ahead, half the image height is tanHalf.
    const HostVec3 cameraDirection{ndcX * tanHalf * aspect, ndcY * tanHalf, -1.0};
    return {placement_.from, Normalized(TransformVector(cameraToWorld_, cameraDirection))};
}

HostVec3 Camera::PointToRaster(HostVec3 p) const {
    const HostVec3 c = PointToCamera(p);
    const double aspect = static_cast<double>(width_) / static_cast<double>(height_);
    const double tanHalf = placement_.tanHalfVerticalFov;
    double depth = -c.z;
    // The sign is kept, so a point just behind the eye still projects as one behind it.
    if (std::fabs(depth) < kMinimumDepth) {
        depth = depth < 0.0 ? -kMinimumDepth : kMinimumDepth;
    }
    const double ndcX = c.x / (depth * tanHalf * aspect);
    const double ndcY = c.y / (depth * tanHalf);
    return {(ndcX + 1.0) * 0.5 * width_, (ndcY + 1.0) * 0.5 * height_, -c.z};
}

}  // namespace host
