#pragma once

#include <cstdint>

#include "engine/kve_interface.h"
#include "host/render_job.h"
#include "host/scene.h"

// Renders a loaded texture with quintrel-render's scene, camera and pixel
// loop (host/), shading each hit as the shader library does with its
// default parameters: source "auto" ("Color+Bump" for a shaded texture that
// links a bump, else "Color"), alpha "None", bump scale 1, bump size 1 %,
// scale 1, the shading point in internal space.
namespace pyquintrel {

struct RenderRequest {
    int width = 1;
    int height = 1;
    host::ObjectKind object = host::ObjectKind::kPlane;
    float frame = 1.0f;
    int samplesPerSide = 1;
    int threads = 1;
};

// Throws std::system_error when no rendering thread can be started.
host::Image RenderTexture(KVE_Instance* instance, const RenderRequest& request);

}  // namespace pyquintrel
