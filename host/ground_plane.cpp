/*
 * Puts an endless floor under a scene and shades it with the backdrop, dimmed where something
 * blocks the environment's light. GroundedScene returns the nearer of the scene's hit and the
 * floor's, and the floor's hit carries the index of the shader to use. GroundShader then estimates
 * the dimming with shadow rays sent through its Occluder.
 */
#include "host/ground_plane.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "host/pbr_look.h"
#include "host/render_job.h"

namespace host {

std::optional<ShadingHit> GroundedScene::Trace(const Ray& ray) const {
    std::optional<ShadingHit> hit = scene_.Trace(ray);
    // Only rays coming down meet the floor: it has no underside.
    if (ray.direction.y >= 0.0 || ray.origin.y <= height_) {
        return hit;
    }
    // From y = 3 down to a floor at 0 with direction y = -0.5, t is 6. It is compared with a
    // length below, so the ray's direction must be a unit vector.
    const double t = (height_ - ray.origin.y) / ray.direction.y;
    if (hit && Length(hit->sample.point - ray.origin) <= t) {
        return hit;
    }
    ShadingHit floor;
    floor.sample.point = ray.origin + ray.direction * t;
    floor.sample.normal = {0.0, 1.0, 0.0};
    floor.sample.tangent = {1.0, 0.0, 0.0};
    floor.shader = groundShader_;
    return floor;
}

bool HitSourceOccluder::Blocked(HostVec3 origin, HostVec3 direction) const {
    return source_.Trace({origin, direction}).has_value();
}

GroundShader::GroundShader(const OutputShader& outputs, const LookSettings& settings,
                           const Occluder& occluder)
    : outputs_(outputs), settings_(settings), occluder_(occluder) {}

void GroundShader::FillBackground(const float background[4], float* out) const {
    // This call comes first because the loop then replaces its three colour channels.
    outputs_.FillBackground(background, out);
    for (int c = 0; c < 3; ++c) {
        out[c] = BackdropValue(background[c]);
    }
}

void GroundShader::Shade(HostState&, const ShadingSample& sample, float* out) const {
    FillBackground(kBackground, out);
    if (settings_.environment == nullptr) {
        return;
    }
    // The floor's irradiance with the scene in the way over that without,
    // from the same environment samples (drawn by its light).
    const uint64_t seed = SampleSeed(sample);
    std::minstd_rand random(static_cast<uint32_t>(seed ^ (seed >> 32)) | 1u);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const int count = 2 * std::max(1, settings_.lightSamples);
    // Lifts the shadow rays off the floor by a distance that grows with the coordinates, as
    // rounding errors do: 0.05 at a coordinate of 500.
    const double step = 1e-4 * std::max({1.0, std::fabs(sample.point.x), std::fabs(sample.point.y),
                                         std::fabs(sample.point.z)});
    const HostVec3 origin = sample.point + HostVec3{0.0, step, 0.0};
    double open = 0.0;
    double reached = 0.0;
    for (int k = 0; k < count; ++k) {
        // The first number is stratified: with count 8, k = 3 draws from 0.375 to 0.5.
        const EnvironmentMap::Sample light =
            settings_.environment->Draw((k + uniform(random)) / count, uniform(random));
        // Light from below cannot reach the floor, and a zero density would divide by zero.
        if (light.direction.y <= 0.0 || light.pdf <= 0.0) {
            continue;
        }
        const double weight = Luminance(light.radiance) * light.direction.y / light.pdf;
        open += weight;
        if (!occluder_.Blocked(origin, light.direction)) {
            reached += weight;
        }
    }
    // With open 4 and reached 3 the backdrop keeps 0.75 of its value; with no usable light it
    // stays undimmed.
    const double share = open > 0.0 ? reached / open : 1.0;
    for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<float>(out[c] * share);
    }
}

}  // namespace host
