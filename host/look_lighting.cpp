#include "host/look_lighting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/view_transform.h"

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;

// SplitMix64: small, fast and good enough to decorrelate neighbouring seeds.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    double Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

  private:
    uint64_t state_;
};

double PowerHeuristic(double a, double b) {
    const double a2 = a * a;
    return a2 / (a2 + b * b);
}

// Refracts the incoming direction -wo through the microfacet h from outside
// into a medium of index ior; nothing on total internal reflection.
bool Refract(HostVec3 wo, HostVec3 h, double ior, HostVec3* out) {
    const double eta = 1.0 / ior;
    const double cosIn = DotProduct(wo, h);
    const double sin2Out = eta * eta * std::max(0.0, 1.0 - cosIn * cosIn);
    if (sin2Out >= 1.0) {
        return false;
    }
    const double cosOut = std::sqrt(1.0 - sin2Out);
    *out = Normalized(wo * -eta + h * (eta * cosIn - cosOut));
    return true;
}

}  // namespace

std::vector<DistantLight> BuiltInShaderLights() {
    // The shader node's default lights (rise, rotate, colour), with the
    // direction formula of its light controls. White on the 0..255 scale
    // gives a diffuse surface its own colour where it faces the light, so
    // the irradiance is pi times the linear light colour.
    struct Default {
        double rise;
        double rotate;
        double color;
    };
    constexpr Default kDefaults[] = {{0.7, 0.85, 1.0}, {0.03, 0.15, 128.0 / 255.0}};
    std::vector<DistantLight> lights;
    for (const Default& d : kDefaults) {
        const double rise = d.rise * kPi / 2.0;
        const double turn = d.rotate * 2.0 * kPi;
        DistantLight light;
        light.towardLight = Normalized(
            {std::sin(turn) * std::cos(rise), std::cos(turn) * std::cos(rise), -std::sin(rise)});
        const double value = kPi * SrgbToLinear(d.color);
        light.irradiance = {value, value, value};
        lights.push_back(light);
    }
    return lights;
}

Rgb ShadeLook(const SurfaceLook& look, const LitPoint& point, const LookSettings& settings) {
    const EnvironmentMap& environment = *settings.environment;
    Random random(point.seed);
    const ShadingFrame frame(point.normal);
    HostVec3 wo = frame.ToLocal(point.toEye);
    wo.z = std::max(wo.z, 1e-4);
    wo = Normalized(wo);
    const Brdf brdf(look, wo);
    // Rays to the light start off the surface, on the side they leave by,
    // by a step that grows with the distance from the origin (float hits).
    const double step = 1e-4 * std::max({1.0, std::fabs(point.position.x),
                                         std::fabs(point.position.y), std::fabs(point.position.z)});
    const auto lit = [&](HostVec3 direction) {
        if (settings.occluder == nullptr) {
            return true;
        }
        const double side = DotProduct(direction, point.surfaceNormal) >= 0.0 ? step : -step;
        return !settings.occluder->Blocked(point.position + point.surfaceNormal * side, direction);
    };
    Rgb radiance = look.emission;
    const int count = std::max(1, settings.lightSamples);
    const double share = 1.0 / count;
    for (int k = 0; k < count; ++k) {
        // The environment's samples are stratified in their first number.
        const EnvironmentMap::Sample light =
            environment.Draw((k + random.Next()) * share, random.Next());
        const HostVec3 wi = frame.ToLocal(light.direction);
        if (wi.z > 0.0 && light.pdf > 0.0 && lit(light.direction)) {
            const Rgb f = brdf.Evaluate(wi);
            const double weight = PowerHeuristic(light.pdf, brdf.Pdf(wi));
            radiance = radiance + f * light.radiance * (weight * share / light.pdf);
        }
        const BrdfSample bounce = brdf.Sample(random.Next(), random.Next(), random.Next());
        const HostVec3 direction = frame.ToWorld(bounce.wi);
        if (bounce.pdf > 0.0 && lit(direction)) {
            const Rgb f = brdf.Evaluate(bounce.wi);
            const double weight = PowerHeuristic(bounce.pdf, environment.Pdf(direction));
            radiance =
                radiance + f * environment.Radiance(direction) * (weight * share / bounce.pdf);
        }
    }
    for (const DistantLight& light : settings.lights) {
        const HostVec3 wi = frame.ToLocal(light.towardLight);
        if (wi.z > 0.0 && lit(light.towardLight)) {
            radiance = radiance + brdf.Evaluate(wi) * light.irradiance;
        }
    }
    const Rgb through = TransmittedFraction(look, wo.z);
    if (through.r + through.g + through.b > 0.0) {
        // The environment along the refracted ray: one interface, the far
        // side of the object is not traced.
        Rgb seen;
        for (int k = 0; k < count; ++k) {
            const HostVec3 h = SampleGgxVisibleNormal(wo, look.roughness,
                                                      (k + random.Next()) * share, random.Next());
            HostVec3 inside;
            if (Refract(wo, h, look.ior, &inside)) {
                seen = seen + environment.Radiance(frame.ToWorld(inside)) * share;
            }
        }
        radiance = radiance + through * seen;
    }
    const double opacity = std::clamp(look.opacity, 0.0, 1.0);
    if (opacity < 1.0) {
        radiance = radiance * opacity + environment.Radiance(point.toEye * -1.0) * (1.0 - opacity);
    }
    return radiance;
}

}  // namespace host
