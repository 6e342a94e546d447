#include "host/pbr_look.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "host/host_messages.h"
#include "host/render_job.h"
#include "host/view_transform.h"

namespace host {
namespace {

// The attributes the look reads, two per shader call: the colour of an
// instance whose source names one and the alpha of one whose alpha choice
// names another (the shader's source and alpha tables).
struct AttributePair {
    int source;
    int alpha;
};
constexpr AttributePair kPairs[] = {
    {1, 1},   // Bump, Diffuse level
    {2, 10},  // Color+Bump (the colour with the bump set up, as auto gives it), Alpha
    {4, 3},   // Specular level, Glossiness
    {7, 11},  // Metal level, CC level
    {6, 8},   // Reflectivity, Transparency
    {9, 12},  // Luminosity, CC glossiness
};
constexpr size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

uint64_t Mix(uint64_t h, double value) {
    h ^= std::bit_cast<uint64_t>(value) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

Rgb LinearColor(double r, double g, double b) {
    return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b)};
}

}  // namespace

uint64_t SampleSeed(const ShadingSample& sample) {
    uint64_t h = 0x51ED270B0A3D1F5Bull;
    h = Mix(h, sample.rasterX);
    h = Mix(h, sample.rasterY);
    h = Mix(h, sample.point.x);
    h = Mix(h, sample.point.y);
    h = Mix(h, sample.point.z);
    return h;
}

float BackdropValue(float display) {
    static const float usual[3] = {static_cast<float>(SceneValueForDisplay(kBackground[0])),
                                   static_cast<float>(SceneValueForDisplay(kBackground[1])),
                                   static_cast<float>(SceneValueForDisplay(kBackground[2]))};
    for (int c = 0; c < 3; ++c) {
        if (display == kBackground[c]) {
            return usual[c];
        }
    }
    return static_cast<float>(SceneValueForDisplay(display));
}

double RoughnessFromGlossiness(double glossiness) {
    const double g = std::clamp(glossiness, 0.0, 1.0);
    // Walter et al.'s match of a Phong exponent n to a microfacet width,
    // alpha = sqrt(2 / (n + 2)), with the shader's n = 80 g + 2: the
    // highlights keep the size they have in the shader look. That width
    // never gets below 0.15, so from where it meets it (g about 0.6) the
    // specular-glossiness convention takes over, roughness 1 - g and alpha
    // its square, and glossiness 1 is a polished mirror.
    const double phong = std::sqrt(2.0 / (80.0 * g + 4.0));
    const double convention = (1.0 - g) * (1.0 - g);
    return std::max(kMinRoughness, std::min(phong, convention));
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
        out[c] = BackdropValue(background[c]);
    }
}

ShaderAttributes PbrShader::ReadAttributes(HostState& hostState, const ShadingSample& sample,
                                           HostVec3* normalOut) const {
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
    *normalOut = normal;
    return attributes;
}

void PbrShader::Shade(HostState& hostState, const ShadingSample& sample, float* out) const {
    if (outputs_.ChannelCount() > 4) {
        outputs_.Shade(hostState, sample, out);
    }
    HostVec3 normal;
    const ShaderAttributes attributes = ReadAttributes(hostState, sample, &normal);
    const HostVec3 toEye = sample.direction * -1.0;
    LitPoint point;
    point.normal = normal;
    point.toEye = toEye;
    point.seed = SampleSeed(sample);
    point.position = sample.point;
    point.surfaceNormal = sample.normal;
    const Rgb radiance = ShadeLook(LookFromAttributes(attributes), point, settings_);
    out[0] = static_cast<float>(radiance.r);
    out[1] = static_cast<float>(radiance.g);
    out[2] = static_cast<float>(radiance.b);
    out[3] = 1.0f;
}

}  // namespace host
