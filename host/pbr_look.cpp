#include "host/pbr_look.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "host/host_messages.h"
#include "host/view_transform.h"

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;

// The attributes the look reads, two per shader call: the colour of an
// instance whose source names one and the alpha of one whose alpha choice
// names another (the shader's source and alpha tables).
struct AttributePair {
    int source;
    int alpha;
};
constexpr AttributePair kPairs[] = {
    {1, 1},   // Bump, Diffuse level
    {0, 10},  // Color, Alpha
    {4, 3},   // Specular level, Glossiness
    {7, 11},  // Metal level, CC level
    {6, 8},   // Reflectivity, Transparency
    {9, 12},  // Luminosity, CC glossiness
};
constexpr size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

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

uint64_t Mix(uint64_t h, double value) {
    h ^= std::bit_cast<uint64_t>(value) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// The point's seed: its raster position and place, so that every sample of
// a pixel, and every texel of a bake, draws its own numbers, the same on
// every run and thread count.
uint64_t SeedOf(const ShadingSample& sample) {
    uint64_t h = 0x51ED270B0A3D1F5Bull;
    h = Mix(h, sample.rasterX);
    h = Mix(h, sample.rasterY);
    h = Mix(h, sample.point.x);
    h = Mix(h, sample.point.y);
    h = Mix(h, sample.point.z);
    return h;
}

double PowerHeuristic(double a, double b) {
    const double a2 = a * a;
    return a2 / (a2 + b * b);
}

Rgb LinearColor(double r, double g, double b) {
    return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b)};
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

double RoughnessFromGlossiness(double glossiness) {
    // Walter et al.'s match of a Phong exponent n to a microfacet width:
    // alpha = sqrt(2 / (n + 2)), with the shader's n = 80 g + 2.
    const double exponent = 80.0 * std::clamp(glossiness, 0.0, 1.0) + 2.0;
    return std::sqrt(2.0 / (exponent + 2.0));
}

SurfaceLook LookFromAttributes(const ShaderAttributes& a) {
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    SurfaceLook look;
    look.baseColor = LinearColor(a.color.r, a.color.g, a.color.b);
    look.diffuse = unit(a.diffuseLevel);
    look.metallic = unit(a.metalLevel);
    const double reflectivity = unit(a.reflectivity);
    // Specular level 0.2 (the shader's default) is the 4 % of common
    // dielectrics; reflectivity raises it towards a mirror.
    const double f0 = std::min(1.0, 0.2 * unit(a.specularLevel));
    look.specularF0 = f0 + (1.0 - f0) * reflectivity;
    const double alpha = RoughnessFromGlossiness(unit(a.glossiness));
    look.roughness = alpha + (kMinRoughness - alpha) * reflectivity;
    look.coat = unit(a.coatLevel);
    look.coatRoughness = RoughnessFromGlossiness(unit(a.coatGlossiness));
    look.transmission = unit(a.transparency);
    look.emission =
        look.baseColor * std::max(0.0, std::isfinite(a.luminosity) ? a.luminosity : 0.0);
    look.opacity = unit(a.alpha);
    return look;
}

Rgb ShadeLook(const SurfaceLook& look, const LitPoint& point, const LookSettings& settings) {
    const EnvironmentMap& environment = *settings.environment;
    Random random(point.seed);
    const ShadingFrame frame(point.normal);
    HostVec3 wo = frame.ToLocal(point.toEye);
    wo.z = std::max(wo.z, 1e-4);
    wo = Normalized(wo);
    Rgb radiance = look.emission;
    const int count = std::max(1, settings.lightSamples);
    const double share = 1.0 / count;
    for (int k = 0; k < count; ++k) {
        // The environment's samples are stratified in their first number.
        const EnvironmentMap::Sample light =
            environment.Draw((k + random.Next()) * share, random.Next());
        const HostVec3 wi = frame.ToLocal(light.direction);
        if (wi.z > 0.0 && light.pdf > 0.0) {
            const Rgb f = EvaluateBrdf(look, wo, wi);
            const double weight = PowerHeuristic(light.pdf, BrdfPdf(look, wo, wi));
            radiance = radiance + f * light.radiance * (weight * share / light.pdf);
        }
        const BrdfSample bounce = SampleBrdf(look, wo, random.Next(), random.Next(), random.Next());
        if (bounce.pdf > 0.0) {
            const HostVec3 direction = frame.ToWorld(bounce.wi);
            const Rgb f = EvaluateBrdf(look, wo, bounce.wi);
            const double weight = PowerHeuristic(bounce.pdf, environment.Pdf(direction));
            radiance =
                radiance + f * environment.Radiance(direction) * (weight * share / bounce.pdf);
        }
    }
    for (const DistantLight& light : settings.lights) {
        const HostVec3 wi = frame.ToLocal(light.towardLight);
        radiance = radiance + EvaluateBrdf(look, wo, wi) * light.irradiance;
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

PbrShader::PbrShader(const ShaderLibrary& library, ShaderInstance& main, const TextureFacts& facts,
                     const OutputShader& outputs, const LookSettings& settings)
    : library_(library), main_(main), facts_(facts), outputs_(outputs), settings_(settings) {
    if (facts_.kind == 4) {
        for (size_t i = 0; i < kPairCount; ++i) {
            attributes_.push_back(std::make_unique<ShaderInstance>());
        }
    }
}

PbrShader::~PbrShader() = default;

void PbrShader::SetUp(HostState& setupState) {
    miFunction* const before = setupState.state.shader;
    for (size_t i = 0; i < attributes_.size(); ++i) {
        ShaderInstance& instance = *attributes_[i];
        instance.CopyParameters(main_);
        ParameterBlock& p = instance.Parameters();
        p.convertTo = 0;
        p.source = kPairs[i].source;
        p.alpha = kPairs[i].alpha;
        p.verbose = 0;
        MessageCapture quiet;
        setupState.state.shader = instance.Function();
        miBoolean ignored = 0;
        library_.init(&setupState.state, &p, &ignored);
    }
    setupState.state.shader = before;
    setUp_ = true;
}

void PbrShader::TearDown(HostState& setupState) {
    if (!setUp_) {
        return;
    }
    miFunction* const before = setupState.state.shader;
    for (const std::unique_ptr<ShaderInstance>& instance : attributes_) {
        MessageCapture quiet;
        setupState.state.shader = instance->Function();
        library_.exit(&setupState.state, &instance->Parameters());
    }
    setupState.state.shader = before;
    setUp_ = false;
}

miColor PbrShader::ShadeInstance(HostState& hostState, const ShadingSample& sample,
                                 ShaderInstance& instance) const {
    FillState(hostState, sample, instance.Function());
    miColor result{0.0f, 0.0f, 0.0f, 0.0f};
    library_.shade(&result, &hostState.state, &instance.Parameters());
    return result;
}

void PbrShader::FillBackground(const float background[4], float* out) const {
    outputs_.FillBackground(background, out);
    // Scene-linear light that the view transform shows as the background
    // colour, so a PNG keeps the backdrop of the shader look.
    for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<float>(SceneValueForDisplay(background[c]));
    }
}

void PbrShader::Shade(HostState& hostState, const ShadingSample& sample, float* out) const {
    if (outputs_.ChannelCount() > 4) {
        outputs_.Shade(hostState, sample, out);
    }
    ShaderAttributes attributes;
    HostVec3 normal = sample.normal;
    if (facts_.kind == 4 && setUp_) {
        miColor r[kPairCount];
        for (size_t i = 0; i < kPairCount; ++i) {
            r[i] = ShadeInstance(hostState, sample, *attributes_[i]);
        }
        normal = {r[0].r, r[0].g, r[0].b};
        attributes.diffuseLevel = r[0].a;
        attributes.color = {r[1].r, r[1].g, r[1].b};
        attributes.alpha = r[1].a;
        attributes.specularLevel = r[2].r;
        attributes.glossiness = r[2].a;
        attributes.metalLevel = r[3].r;
        attributes.coatLevel = r[3].a;
        attributes.reflectivity = r[4].r;
        attributes.transparency = r[4].a;
        attributes.luminosity = r[5].r;
        attributes.coatGlossiness = r[5].a;
    } else {
        const miColor c = ShadeInstance(hostState, sample, main_);
        if (facts_.kind == 3) {
            // A bump texture gives the bumped normal; the surface is grey.
            normal = {c.r, c.g, c.b};
            attributes.color = {0.75, 0.75, 0.75};
        } else {
            attributes.color = {c.r, c.g, c.b};
        }
    }
    normal = Normalized(normal);
    const HostVec3 toEye = sample.direction * -1.0;
    if (!std::isfinite(normal.x + normal.y + normal.z) || DotProduct(normal, toEye) <= 0.0 ||
        DotProduct(normal, sample.normal) <= 0.0) {
        normal = sample.normal;  // no bump, or one that turns the surface away
    }
    LitPoint point;
    point.normal = normal;
    point.toEye = toEye;
    point.seed = SeedOf(sample);
    const Rgb radiance = ShadeLook(LookFromAttributes(attributes), point, settings_);
    out[0] = static_cast<float>(radiance.r);
    out[1] = static_cast<float>(radiance.g);
    out[2] = static_cast<float>(radiance.b);
    out[3] = 1.0f;
}

}  // namespace host
