#pragma once

#include "host/look_lighting.h"
#include "host/ray_tracer.h"

// The user's meshes as what stands in the way of the pbr look's light:
// shadows and environment occlusion traced with the model's Embree scene.
namespace host {

class MeshOccluder : public Occluder {
  public:
    // tracer must outlive the occluder.
    explicit MeshOccluder(const RayTracer& tracer) : tracer_(tracer) {}
    bool Blocked(HostVec3 origin, HostVec3 direction) const override;

  private:
    const RayTracer& tracer_;
};

}  // namespace host
