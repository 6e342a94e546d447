#pragma once

#include <optional>

#include "host/camera.h"
#include "host/mesh_scene.h"

// Where the camera of a model render stands: the file's first camera when it
// has one, else a view of the whole model from the front, a little from the
// right and above; the command line can replace the eye, the target and the
// field of view of either.
namespace host {

struct CameraOverrides {
    bool frame = false;  // the framing view even when the file has a camera
    std::optional<HostVec3> from;
    std::optional<HostVec3> to;
    std::optional<double> verticalFovDegrees;
};

// The direction (from the target to the eye) of the framing view.
inline constexpr HostVec3 kFramingDirection{0.4, 0.5, 1.0};

CameraPlacement ChooseCamera(const MeshScene& scene, const CameraOverrides& overrides, int width,
                             int height);

}  // namespace host
