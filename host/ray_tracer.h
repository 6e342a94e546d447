#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/camera.h"
#include "host/hit_source.h"
#include "host/mesh_scene.h"

// Primary rays against the user's model, traced with Embree: one
// acceleration structure over every placed mesh, built once per render and
// then shared by all rendering threads.
namespace host {

struct MeshHit {
    size_t instance = 0;
    size_t triangle = 0;
    double b1 = 0.0;  // weight of the triangle's second corner
    double b2 = 0.0;  // weight of its third
    double distance = 0.0;
};

class RayTracer : public HitSource {
  public:
    // scene and camera must outlive the tracer. shaderOfMesh gives the
    // shader instance of every mesh of scene (shorter: instance 0).
    RayTracer(const MeshScene& scene, const Camera& camera, std::vector<size_t> shaderOfMesh);
    ~RayTracer() override;
    RayTracer(const RayTracer&) = delete;
    RayTracer& operator=(const RayTracer&) = delete;

    // Builds the acceleration structure with up to threads threads. False
    // with a one-line reason when Embree cannot.
    bool Build(int threads, std::string* error);

    const Camera& View() const override { return camera_; }
    std::optional<ShadingHit> Trace(const Ray& ray) const override;
    std::optional<MeshHit> Intersect(const Ray& ray) const;

    struct Embree;  // the device and scene, kept out of this header

  private:
    const MeshScene& scene_;
    const Camera& camera_;
    std::vector<size_t> shaderOfMesh_;
    std::unique_ptr<Embree> embree_;
};

}  // namespace host
