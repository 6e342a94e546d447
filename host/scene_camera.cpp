/*
 * Chooses the eye, target, up vector and field of view for a model render. The starting placement
 * comes from the file's first camera, or from a framing view fitted to the scene bounds. Overrides
 * are applied last, each on its own, so replacing the eye keeps the target already chosen.
 */
#include "host/scene_camera.h"

#include <algorithm>
#include <cmath>

#include "host/scene.h"

namespace host {
namespace {

constexpr double kDegrees = M_PI / 180.0;
// The framed model's bounding sphere keeps this much room to the edges.
constexpr double kFramingMargin = 1.05;

CameraPlacement FrameBounds(const Bounds& bounds, double aspect) {
    CameraPlacement placement;
    placement.tanHalfVerticalFov = Scene::kTanHalfFieldOfView;
    const HostVec3 centre = (bounds.low + bounds.high) * 0.5;
    double radius = Length(bounds.high - bounds.low) * 0.5;
    // The negated test also catches a NaN radius.
    if (!(radius > 0.0)) {
        radius = 1.0;  // a single point
    }
    // An image taller than wide is limited by its horizontal angle: aspect 0.5 turns 1/3 into 1/6.
    const double tanLimit = placement.tanHalfVerticalFov * std::min(1.0, aspect);
    // The view's edge is tangent to the sphere, so radius / distance is the sine of the half
    // angle. For tangent 1/3 the sine is about 0.316, which puts the eye about 3.32 from the
    // centre of a sphere of radius 1, margin included.
    const double sinLimit = tanLimit / std::sqrt(1.0 + tanLimit * tanLimit);
    const double distance = radius / sinLimit * kFramingMargin;
    placement.to = centre;
    placement.from = centre + Normalized(kFramingDirection) * distance;
    placement.up = {0.0, 1.0, 0.0};
    return placement;
}

}  // namespace

CameraPlacement ChooseCamera(const MeshScene& scene, const CameraOverrides& overrides, int width,
                             int height) {
    const double aspect =
        static_cast<double>(std::max(width, 1)) / static_cast<double>(std::max(height, 1));
    CameraPlacement placement;
    if (!scene.cameras.empty() && !overrides.frame) {
        const FileCamera& camera = scene.cameras.front();
        placement.from = camera.from;
        placement.to = camera.to;
        placement.up = camera.up;
        // The file's horizontal angle holds for its own aspect, else for the image's.
        const double cameraAspect = camera.aspect > 0.0 ? camera.aspect : aspect;
        // A vertical angle wins when the file gives one. Otherwise a horizontal 90 degrees at
        // aspect 2 gives 1 / 2 = 0.5.
        placement.tanHalfVerticalFov = camera.verticalFov > 0.0
                                           ? std::tan(camera.verticalFov * 0.5)
                                           : std::tan(camera.horizontalFov * 0.5) / cameraAspect;
    } else {
        placement = FrameBounds(scene.bounds, aspect);
    }
    if (overrides.from) {
        placement.from = *overrides.from;
    }
    if (overrides.to) {
        placement.to = *overrides.to;
    }
    if (overrides.verticalFovDegrees) {
        placement.tanHalfVerticalFov = std::tan(*overrides.verticalFovDegrees * 0.5 * kDegrees);
    }
    return placement;
}

}  // namespace host
