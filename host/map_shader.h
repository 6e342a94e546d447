#pragma once

#include <memory>
#include <vector>

#include "host/look_lighting.h"
#include "host/map_set.h"
#include "host/output_shading.h"
#include "host/pbr_look.h"
#include "host/sample_shader.h"

// Shading one sample into a map set: channel 0 tells coverage (1 where a
// surface was shaded, 0 where a ray missed), then every map's channels in
// order. The maps are the pbr look's surface at the sample, read through
// the look's own attribute reading and mapping, so they hold what the look
// lights, unlit.
namespace host {

class MapShader : public SampleShader {
  public:
    // look reads the attributes (and is set up by its owner); height gives
    // the bump height as its one extra output, or is null where the texture
    // has none; occluder is the model's geometry for the ao map (null: every
    // point sees the whole hemisphere).
    MapShader(const PbrShader& look, const OutputShader* height, std::vector<MapDefinition> maps,
              NormalConvention convention, const Occluder* occluder);

    // Rays per sample of the ao map.
    static constexpr int kOcclusionRays = 64;

    int ChannelCount() const override { return channelCount_; }
    void FillBackground(const float background[4], float* out) const override;
    void Shade(HostState& hostState, const ShadingSample& sample, float* out) const override;

    const std::vector<MapDefinition>& Maps() const { return maps_; }

  private:
    const PbrShader& look_;
    const OutputShader* height_;
    std::vector<MapDefinition> maps_;
    NormalConvention convention_;
    const Occluder* occluder_;
    bool wantsOcclusion_ = false;
    int channelCount_;
};

}  // namespace host
