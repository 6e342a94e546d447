// The physically based look without the shader library: the BRDF's energy,
// reciprocity and sign, a metal's analytic reflection, the environment's
// importance sampling and the view transform's curve.

#include "host/pbr_look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "host/environment_map.h"
#include "host/pbr_brdf.h"
#include "host/studio_environment.h"
#include "host/view_transform.h"

namespace {

using host::EnvironmentMap;
using host::HostVec3;
using host::Rgb;
using host::SurfaceLook;

constexpr double kPi = std::numbers::pi;

HostVec3 FromAngles(double cosTheta, double phi) {
    const double s = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    return {s * std::cos(phi), s * std::sin(phi), cosTheta};
}

// The mean of ShadeLook over many seeds at one view cosine: the surface's
// reflected radiance under the settings' light.
Rgb MeanRadiance(const SurfaceLook& look, double cosView, const host::LookSettings& settings,
                 int seeds) {
    host::LitPoint point;
    point.normal = {0.0, 0.0, 1.0};
    point.toEye = FromAngles(cosView, 0.3);
    Rgb sum;
    for (int i = 0; i < seeds; ++i) {
        point.seed = 0x1234567ull * static_cast<uint64_t>(i + 1);
        sum = sum + host::ShadeLook(look, point, settings);
    }
    return sum * (1.0 / seeds);
}

SurfaceLook White(double metallic, double roughness, double f0) {
    SurfaceLook look;
    look.baseColor = {1.0, 1.0, 1.0};
    look.metallic = metallic;
    look.roughness = roughness;
    look.specularF0 = f0;
    return look;
}

// A white surface under a uniform environment of radiance 1 returns 1: the
// lobes lose nothing to single scattering (their multiple-scattering part
// gives it back) and the diffuse gets exactly what the specular leaves.
// The tolerance, 2 %, is the error of the tabulated albedos and the noise
// of the estimate. A coat's layering is reciprocal but not whole: light the
// coat reflects on the way in and out is not handed back to the base, so a
// coated white surface may lose up to 15 % at grazing angles, never gain.
TEST(PbrLook, WhiteFurnaceReturnsTheLightAtEveryRoughness) {
    const EnvironmentMap uniform = EnvironmentMap::Uniform({1.0, 1.0, 1.0});
    host::LookSettings settings;
    settings.environment = &uniform;
    settings.lightSamples = 8;
    const double roughnesses[] = {0.02, 0.1, 0.25, 0.5, 0.75, 1.0};
    const double cosines[] = {1.0, 0.7, 0.4, 0.2};
    for (double roughness : roughnesses) {
        for (double mu : cosines) {
            SCOPED_TRACE(testing::Message() << "roughness " << roughness << ", cos " << mu);
            const struct {
                const char* name;
                SurfaceLook look;
            } cases[] = {
                {"metal", White(1.0, roughness, 0.04)},
                {"plastic", White(0.0, roughness, 0.04)},
                {"lambert", White(0.0, roughness, 0.0)},
                {"glaze", White(0.0, roughness, 0.5)},
            };
            for (const auto& c : cases) {
                const Rgb r = MeanRadiance(c.look, mu, settings, 1500);
                EXPECT_NEAR(r.g, 1.0, 0.02) << c.name;
            }
            SurfaceLook coated = White(0.0, roughness, 0.04);
            coated.coat = 1.0;
            coated.coatRoughness = 0.05;
            const Rgb r = MeanRadiance(coated, mu, settings, 1500);
            EXPECT_LT(r.g, 1.02);
            EXPECT_GT(r.g, 0.85);
        }
    }
}

TEST(PbrLook, BrdfIsReciprocalAndNonNegative) {
    SurfaceLook copper;
    copper.baseColor = {0.95, 0.64, 0.54};
    copper.metallic = 1.0;
    copper.roughness = 0.3;
    SurfaceLook lacquer;
    lacquer.baseColor = {0.4, 0.1, 0.05};
    lacquer.roughness = 0.6;
    lacquer.coat = 0.8;
    lacquer.coatRoughness = 0.05;
    SurfaceLook mixed;
    mixed.baseColor = {0.2, 0.7, 0.3};
    mixed.metallic = 0.5;
    mixed.roughness = 0.02;
    mixed.transmission = 0.3;
    const SurfaceLook looks[] = {copper, lacquer, mixed, White(0.0, 1.0, 0.04)};
    const struct {
        double cosA, phiA, cosB, phiB;
    } pairs[] = {
        {1.0, 0.0, 1.0, 0.0},  {0.9, 0.1, 0.3, 2.5},  {0.5, 1.0, 0.5, 1.0 + kPi},
        {0.05, 0.0, 0.8, 3.0}, {0.2, 0.4, 0.21, 0.5}, {0.99, 2.0, 0.01, 5.0},
        {0.6, 0.0, 0.6, 0.0},  {0.3, 1.2, 0.9, 4.4},
    };
    for (const SurfaceLook& look : looks) {
        for (const auto& p : pairs) {
            const HostVec3 a = FromAngles(p.cosA, p.phiA);
            const HostVec3 b = FromAngles(p.cosB, p.phiB);
            // EvaluateBrdf includes the cosine of its second direction.
            const Rgb ab = host::EvaluateBrdf(look, a, b) * (1.0 / b.z);
            const Rgb ba = host::EvaluateBrdf(look, b, a) * (1.0 / a.z);
            for (const auto& [x, y] : {std::pair{ab.r, ba.r}, {ab.g, ba.g}, {ab.b, ba.b}}) {
                EXPECT_GE(x, 0.0);
                EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(x)))
                    << p.cosA << " " << p.phiA << " / " << p.cosB << " " << p.phiB;
            }
            EXPECT_GE(host::BrdfPdf(look, a, b), 0.0);
        }
        // Below the surface nothing is reflected.
        const Rgb below = host::EvaluateBrdf(look, FromAngles(0.5, 0.0), {0.0, 0.6, -0.8});
        EXPECT_EQ(below.r + below.g + below.b, 0.0);
    }
}

// A smooth metal sphere seen from afar under a uniform environment of
// radiance 1 reflects Schlick's Fresnel of each point's view angle, and its
// picture averages F0 + (1 - F0) / 21 (the disc's mean of (1 - cos)^5).
TEST(PbrLook, SmoothMetalSphereMatchesSchlick) {
    const EnvironmentMap uniform = EnvironmentMap::Uniform({1.0, 1.0, 1.0});
    host::LookSettings settings;
    settings.environment = &uniform;
    SurfaceLook gold;
    gold.baseColor = {1.0, 0.77, 0.34};
    gold.metallic = 1.0;
    gold.roughness = 0.0;  // the lobes' smallest
    for (double mu : {1.0, 0.8, 0.5, 0.3}) {
        const Rgb r = MeanRadiance(gold, mu, settings, 400);
        const double w = std::pow(1.0 - mu, 5.0);
        EXPECT_NEAR(r.g, 0.77 + 0.23 * w, 0.01) << mu;
        EXPECT_NEAR(r.b, 0.34 + 0.66 * w, 0.01) << mu;
    }
    // The picture of the sphere: points stratified over the disc.
    constexpr int kRings = 64;
    Rgb sum;
    host::LitPoint point;
    point.toEye = {0.0, 0.0, 1.0};
    for (int i = 0; i < kRings; ++i) {
        // Rings of equal area: r^2 uniform, so mu = sqrt(1 - r^2).
        const double r2 = (i + 0.5) / kRings;
        const double r = std::sqrt(r2);
        point.normal = {r, 0.0, std::sqrt(1.0 - r2)};
        for (int k = 0; k < 8; ++k) {
            point.seed = static_cast<uint64_t>(i * 8 + k + 1) * 0x9E3779B9ull;
            sum = sum + host::ShadeLook(gold, point, settings);
        }
    }
    sum = sum * (1.0 / (kRings * 8));
    EXPECT_NEAR(sum.r, 1.0, 0.01);
    EXPECT_NEAR(sum.g, 0.77 + 0.23 / 21.0, 0.01);
    EXPECT_NEAR(sum.b, 0.34 + 0.66 / 21.0, 0.01);
}

// What an occluder blocks is dark: a floor that hides every direction below
// the horizon leaves a white surface facing up all its light, one facing
// sideways half (the cosine-weighted half of its hemisphere above the
// horizon), and everything blocked leaves only the emission.
TEST(PbrLook, OccludedLightIsMissing) {
    class Floor : public host::Occluder {
      public:
        bool Blocked(HostVec3, HostVec3 direction) const override { return direction.y < 0.0; }
    } floor;
    class Everything : public host::Occluder {
      public:
        bool Blocked(HostVec3, HostVec3) const override { return true; }
    } everything;
    const EnvironmentMap uniform = EnvironmentMap::Uniform({1.0, 1.0, 1.0});
    host::LookSettings settings;
    settings.environment = &uniform;
    settings.lightSamples = 8;
    settings.occluder = &floor;
    // A light from below the floor, which the sideways surface faces.
    settings.lights = {{{0.6, -0.8, 0.0}, {5.0, 5.0, 5.0}}};
    const SurfaceLook white = White(0.0, 0.5, 0.0);
    const auto mean = [&](HostVec3 normal) {
        host::LitPoint point;
        point.normal = normal;
        point.surfaceNormal = normal;
        point.toEye = host::Normalized(normal + HostVec3{0.0, 0.0, 0.3});
        Rgb sum;
        for (int i = 0; i < 3000; ++i) {
            point.seed = 77ull * static_cast<uint64_t>(i + 1);
            sum = sum + host::ShadeLook(white, point, settings);
        }
        return sum.g / 3000.0;
    };
    EXPECT_NEAR(mean({0.0, 1.0, 0.0}), 1.0, 0.02);
    EXPECT_NEAR(mean({1.0, 0.0, 0.0}), 0.5, 0.02);
    settings.occluder = &everything;
    SurfaceLook glowing = white;
    glowing.emission = {0.25, 0.5, 0.75};
    host::LitPoint point;
    point.normal = point.surfaceNormal = point.toEye = {0.0, 1.0, 0.0};
    const Rgb r = host::ShadeLook(glowing, point, settings);
    EXPECT_EQ(r.r, 0.25);
    EXPECT_EQ(r.g, 0.5);
    EXPECT_EQ(r.b, 0.75);
}

// Values worked out by hand from the curve's formula: exposure 0.6, the
// ACES fit, then sRGB.
TEST(ViewTransform, CurveAtATableOfValues) {
    const struct {
        double in;
        double filmic;
        double srgb;
    } table[] = {
        {0.0, 0.0, 0.0},
        {0.01, 0.0018824, 0.0243202},
        {0.18, 0.1401196, 0.4101863},
        {1.0, 0.6732905, 0.8396850},
        {4.0, 0.9342112, 0.9705053},
        {100.0, 1.0, 1.0},  // clipped: the fit exceeds 1 only far up
        {-1.0, 0.0, 0.0},
    };
    for (const auto& row : table) {
        EXPECT_NEAR(host::FilmicCurve(row.in), row.filmic, 1e-6) << row.in;
        EXPECT_NEAR(host::FilmicToSrgb(row.in), row.srgb, 1e-6) << row.in;
    }
    EXPECT_EQ(host::FilmicToSrgb(std::nan("")), 0.0);
    EXPECT_NEAR(host::FilmicToSrgb(INFINITY), 1.0, 1e-12);
    double last = -1.0;
    for (double x = 0.0; x < 20.0; x += 0.01) {
        const double y = host::FilmicToSrgb(x);
        EXPECT_GE(y, last) << x;
        last = y;
    }
    for (double display : {0.0, 0.05, 0.2, 0.25, 0.5, 0.9}) {
        EXPECT_NEAR(host::FilmicToSrgb(host::SceneValueForDisplay(display)), display, 1e-9);
    }
    // sRGB decoding, both sides of its linear toe.
    EXPECT_NEAR(host::SrgbToLinear(0.04), 0.04 / 12.92, 1e-12);
    EXPECT_NEAR(host::SrgbToLinear(0.5), 0.2140411, 1e-6);
    EXPECT_NEAR(host::LinearToSrgb(host::SrgbToLinear(0.73)), 0.73, 1e-12);
}

// Drawing by the environment's luminance and drawing uniformly over the
// sphere estimate the same integrals; the density Draw reports is the one
// Pdf gives and integrates to 1.
TEST(EnvironmentMap, ImportanceSamplingAgreesWithUniformSampling) {
    EnvironmentMap studio(host::kStudioWidth, host::kStudioHeight,
                          host::StudioEnvironment(host::kStudioWidth, host::kStudioHeight));
    studio.SetRotation(30.0);
    studio.SetIntensity(1.5);
    uint64_t state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    const HostVec3 normals[] = {{0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {-0.6, 0.6, 0.53}};
    for (const HostVec3& n : normals) {
        const HostVec3 normal = host::Normalized(n);
        // Irradiance: the integral of L cos over the hemisphere about normal.
        const auto estimate = [&](bool importance, int count, double* variance) {
            double sum = 0.0;
            double sum2 = 0.0;
            for (int i = 0; i < count; ++i) {
                double value = 0.0;
                if (importance) {
                    const EnvironmentMap::Sample s = studio.Draw(next(), next());
                    EXPECT_GT(s.pdf, 0.0);
                    EXPECT_NEAR(studio.Pdf(s.direction), s.pdf, 1e-6 * s.pdf);
                    value = host::Luminance(s.radiance) *
                            std::max(0.0, host::DotProduct(s.direction, normal)) / s.pdf;
                } else {
                    const double z = 2.0 * next() - 1.0;
                    const double phi = 2.0 * kPi * next();
                    const double r = std::sqrt(1.0 - z * z);
                    const HostVec3 d{r * std::cos(phi), r * std::sin(phi), z};
                    value = host::Luminance(studio.Radiance(d)) *
                            std::max(0.0, host::DotProduct(d, normal)) * 4.0 * kPi;
                }
                sum += value;
                sum2 += value * value;
            }
            const double mean = sum / count;
            *variance = (sum2 / count - mean * mean) / count;
            return mean;
        };
        double importanceVariance = 0.0;
        double uniformVariance = 0.0;
        const double importance = estimate(true, 20000, &importanceVariance);
        const double uniform = estimate(false, 400000, &uniformVariance);
        EXPECT_NEAR(importance, uniform, 4.0 * std::sqrt(importanceVariance + uniformVariance));
        // Sampling by the light is worth it: far less noise per sample.
        EXPECT_LT(importanceVariance * 20000, uniformVariance * 400000);
    }
    double total = 0.0;
    constexpr int kCount = 400000;
    for (int i = 0; i < kCount; ++i) {
        const double z = 2.0 * next() - 1.0;
        const double phi = 2.0 * kPi * next();
        const double r = std::sqrt(1.0 - z * z);
        total += studio.Pdf({r * std::cos(phi), r * std::sin(phi), z}) * 4.0 * kPi;
    }
    EXPECT_NEAR(total / kCount, 1.0, 0.02);
}

}  // namespace
