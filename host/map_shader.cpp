#include "host/map_shader.h"

#include <algorithm>
#include <array>
#include <utility>

namespace host {

MapShader::MapShader(const PbrShader& look, const OutputShader* height,
                     std::vector<MapDefinition> maps, NormalConvention convention)
    : look_(look),
      height_(height),
      maps_(std::move(maps)),
      convention_(convention),
      channelCount_(1 + MapChannelCount(maps_)) {}

void MapShader::FillBackground(const float* /*background*/, float* out) const {
    std::fill(out, out + channelCount_, 0.0f);
    int channel = 1;
    for (const MapDefinition& map : maps_) {
        if (map.kind == MapKind::kNormal) {
            out[channel + 2] = 1.0f;  // a flat normal where nothing was hit
        }
        channel += map.channels;
    }
}

void MapShader::Shade(HostState& hostState, const ShadingSample& sample, float* out) const {
    HostVec3 normal;
    const ShaderAttributes attributes = look_.ReadAttributes(hostState, sample, &normal);
    const SurfaceLook surface = LookFromAttributes(attributes);
    const HostVec3 bitangent = CrossProduct(sample.normal, sample.tangent) * sample.handedness;
    const HostVec3 tangentNormal{DotProduct(normal, sample.tangent), DotProduct(normal, bitangent),
                                 DotProduct(normal, sample.normal)};
    double height = 0.0;
    if (height_ != nullptr) {
        // RGBA and the height: the one output it was made with.
        std::array<float, 5> values{};
        height_->Shade(hostState, sample, values.data());
        height = values[4];
    }
    out[0] = 1.0f;
    int channel = 1;
    for (const MapDefinition& map : maps_) {
        MapValues(map, surface, tangentNormal, height, convention_, out + channel);
        channel += map.channels;
    }
}

}  // namespace host
