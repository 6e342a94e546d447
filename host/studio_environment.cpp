#include "host/studio_environment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/host_math.h"

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;

struct SoftLight {
    HostVec3 direction;    // towards the light; normalised on use
    double radiusDegrees;  // where the edge's fall-off is half way
    double softness;       // width of that fall-off, degrees
    double color[3];       // radiance at the centre
};

// The camera of the built-in scene looks along -z with +y up, so +z is
// behind the viewer.
constexpr SoftLight kLights[] = {
    {{-0.55, 0.6, 0.6}, 16.0, 6.0, {9.0, 8.6, 8.0}},      // key
    {{0.85, 0.12, 0.5}, 24.0, 10.0, {1.6, 1.75, 2.0}},    // fill
    {{0.35, 0.75, -0.6}, 10.0, 5.0, {10.0, 10.0, 10.0}},  // rim
};

double SmoothStep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

std::vector<float> StudioEnvironment(int width, int height) {
    std::vector<float> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const double theta = kPi * (y + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const double phi = 2.0 * kPi * (x + 0.5) / width;
            const HostVec3 d{std::sin(theta) * std::sin(phi), std::cos(theta),
                             -std::sin(theta) * std::cos(phi)};
            // Sky: a light grey horizon to a slightly blue, darker zenith;
            // floor: a dark warm grey, lighter towards the horizon.
            const double up = std::max(d.y, 0.0);
            const double down = std::max(-d.y, 0.0);
            const double sky = SmoothStep(-0.05, 0.05, d.y);
            double c[3];
            const double skyColor[3] = {0.55 - 0.25 * up, 0.56 - 0.22 * up, 0.58 - 0.12 * up};
            const double floorFade = std::exp(-6.0 * down);
            const double floorColor[3] = {0.10 + 0.25 * floorFade, 0.095 + 0.24 * floorFade,
                                          0.09 + 0.23 * floorFade};
            for (int i = 0; i < 3; ++i) {
                c[i] = floorColor[i] + (skyColor[i] - floorColor[i]) * sky;
            }
            for (const SoftLight& light : kLights) {
                const double cosine = DotProduct(d, Normalized(light.direction));
                const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / kPi;
                const double w =
                    1.0 - SmoothStep(light.radiusDegrees - 0.5 * light.softness,
                                     light.radiusDegrees + 0.5 * light.softness, angle);
                for (int i = 0; i < 3; ++i) {
                    c[i] += w * light.color[i];
                }
            }
            float* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            for (int i = 0; i < 3; ++i) {
                p[i] = static_cast<float>(c[i]);
            }
        }
    }
    return rgb;
}

}  // namespace host
