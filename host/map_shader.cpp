#include "host/map_shader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace host {

namespace {

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Uniform(uint64_t& state) {
    return static_cast<double>(SplitMix(state) >> 11) * (1.0 / 9007199254740992.0);
}

// The share of cosine-weighted directions about the mesh's own normal that
// leave without meeting the model: stratified on an 8 x 8 grid, each
// sample's grid shifted by its own seed.
double Occlusion(const Occluder& occluder, const ShadingSample& sample) {
    const HostVec3 n = sample.normal;
    const HostVec3 t = sample.tangent;
    const HostVec3 b = CrossProduct(n, t);
    const HostVec3 p = sample.point;
    // Off the surface by a step that grows with the distance from the
    // origin, as the look's shadow rays do.
    const double step = 1e-4 * std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const HostVec3 origin = p + n * step;
    uint64_t state = SampleSeed(sample);
    const double shiftU = Uniform(state);
    const double shiftV = Uniform(state);
    constexpr int kSide = 8;
    static_assert(kSide * kSide == MapShader::kOcclusionRays);
    int open = 0;
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const double u = std::fmod((i + shiftU) / kSide + 0.0, 1.0);
            const double v = std::fmod((j + shiftV) / kSide + 0.0, 1.0);
            const double r = std::sqrt(u);
            const double phi = 2.0 * 3.14159265358979323846 * v;
            const double z = std::sqrt(std::max(0.0, 1.0 - u));
            const HostVec3 direction =
                Normalized(t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * z);
            open += occluder.Blocked(origin, direction) ? 0 : 1;
        }
    }
    return static_cast<double>(open) / MapShader::kOcclusionRays;
}

}  // namespace

MapShader::MapShader(const PbrShader& look, const OutputShader* height,
                     std::vector<MapDefinition> maps, NormalConvention convention,
                     const Occluder* occluder)
    : look_(look),
      height_(height),
      maps_(std::move(maps)),
      convention_(convention),
      occluder_(occluder),
      wantsOcclusion_(NeedsModel(maps_)),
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
    MapPoint point;
    point.tangentNormal = {DotProduct(normal, sample.tangent), DotProduct(normal, bitangent),
                           DotProduct(normal, sample.normal)};
    if (height_ != nullptr) {
        // RGBA and the height: the one output it was made with.
        std::array<float, 5> values{};
        height_->Shade(hostState, sample, values.data());
        point.height = values[4];
    }
    if (wantsOcclusion_ && occluder_ != nullptr) {
        point.occlusion = Occlusion(*occluder_, sample);
    }
    out[0] = 1.0f;
    int channel = 1;
    for (const MapDefinition& map : maps_) {
        MapValues(map, surface, point, convention_, out + channel);
        channel += map.channels;
    }
}

}  // namespace host
