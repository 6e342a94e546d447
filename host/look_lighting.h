#pragma once

#include <cstdint>
#include <vector>

#include "host/environment_map.h"
#include "host/host_math.h"
#include "host/pbr_brdf.h"

// Lighting one point of a SurfaceLook: its emission, the environment by
// multiple importance sampling (the environment's luminance and the BRDF's
// lobes, weighted by the power heuristic), distant lights, what it
// transmits and, where it is not opaque, what lies behind it.
namespace host {

// A light at infinity: radiance arriving along a direction, as irradiance
// on a surface facing it.
struct DistantLight {
    HostVec3 towardLight;  // unit length
    Rgb irradiance;
};

// What stands in the way of light: shadows and the environment's occlusion.
class Occluder {
  public:
    virtual ~Occluder() = default;
    // Whether a ray from origin along direction (unit length) meets anything.
    virtual bool Blocked(HostVec3 origin, HostVec3 direction) const = 0;
};

struct LookSettings {
    const EnvironmentMap* environment = nullptr;  // must be set
    std::vector<DistantLight> lights;
    // Null: nothing is in the way (the sphere and the plane are convex).
    const Occluder* occluder = nullptr;
    // Pairs of an environment sample and a BRDF sample per shading sample.
    int lightSamples = 4;
};

// The two lights of the built-in shader at their defaults, as extra lights.
std::vector<DistantLight> BuiltInShaderLights();

// Where the surface's light comes from and goes to, for one point. The
// refracted and see-through light is not occluded: it would meet the
// object's own far side.
struct LitPoint {
    HostVec3 normal;         // the shading normal, facing wo
    HostVec3 toEye;          // wo
    uint64_t seed = 0;       // of the point's random numbers
    HostVec3 position;       // where rays towards the light start
    HostVec3 surfaceNormal;  // the surface's own, facing wo: rays leave along it
};

// The radiance towards the eye of a surface under the settings' lights:
// emission, the environment by multiple importance sampling, the extra
// lights, transmission and opacity.
Rgb ShadeLook(const SurfaceLook& look, const LitPoint& point, const LookSettings& settings);

}  // namespace host
