#pragma once

#include <cstddef>
#include <optional>

#include "host/hit_source.h"
#include "host/look_lighting.h"
#include "host/output_shading.h"
#include "host/sample_shader.h"

// The pbr look's optional floor (--ground): an endless plane under the
// built-in object that shows the backdrop, darkened where the object keeps
// the environment's light from it: a shadow catcher. The object still sees
// the environment's own floor below it, as without the plane.
namespace host {

// The scene with the floor at height (world y) added: rays that meet the
// floor first are shaded by shaders[groundShader].
class GroundedScene : public HitSource {
  public:
    GroundedScene(const HitSource& scene, double height, size_t groundShader)
        : scene_(scene), height_(height), groundShader_(groundShader) {}
    const Camera& View() const override { return scene_.View(); }
    std::optional<ShadingHit> Trace(const Ray& ray) const override;

  private:
    const HitSource& scene_;
    double height_;
    size_t groundShader_;
};

// Anything a hit source holds, as what stands in the way of light.
class HitSourceOccluder : public Occluder {
  public:
    explicit HitSourceOccluder(const HitSource& source) : source_(source) {}
    bool Blocked(HostVec3 origin, HostVec3 direction) const override;

  private:
    const HitSource& source_;
};

// Shades the floor: the backdrop times the share of the environment's light
// on an open floor that reaches this point past occluder (the object). The
// extra outputs are those of a ray that misses.
class GroundShader : public SampleShader {
  public:
    // All must outlive the shader.
    GroundShader(const OutputShader& outputs, const LookSettings& settings,
                 const Occluder& occluder);
    int ChannelCount() const override { return outputs_.ChannelCount(); }
    void FillBackground(const float background[4], float* out) const override;
    void Shade(HostState& hostState, const ShadingSample& sample, float* out) const override;

  private:
    const OutputShader& outputs_;
    const LookSettings& settings_;
    const Occluder& occluder_;
};

}  // namespace host
