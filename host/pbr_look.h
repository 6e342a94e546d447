#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/look_lighting.h"
#include "host/output_shading.h"
#include "host/pbr_brdf.h"
#include "host/sample_shader.h"
#include "host/shader_instance.h"
#include "host/shader_library.h"
#include "host/texture_probe.h"

// The physically based look: at every hit the texture is asked for its
// surface attributes (colour, bump, diffuse and specular level, glossiness,
// metal, reflectivity, transparency, luminosity, alpha and the clear coat),
// they are mapped to a SurfaceLook (docs/render-host.md has the table) and
// lit by the environment and any extra lights. The extra outputs are those
// of the shader look, computed by the OutputShader beside it.
namespace host {

// The SurfaceLook of a shaded texture's attributes; the names are those of
// --aov, the colours as the texture gives them (display-referred 0..1).
struct ShaderAttributes {
    Rgb color{0.8, 0.8, 0.8};
    double diffuseLevel = 1.0;
    double specularLevel = 0.2;
    double glossiness = 0.2;
    double metalLevel = 0.0;
    double reflectivity = 0.0;
    double luminosity = 0.0;
    double transparency = 0.0;
    double alpha = 1.0;
    double coatLevel = 0.0;
    double coatGlossiness = 0.4;
};
SurfaceLook LookFromAttributes(const ShaderAttributes& attributes);

// The seed of a sample's random numbers: its raster position and point, so
// that every sample of a pixel, and every texel of a bake, draws its own,
// the same on every run and thread count.
uint64_t SampleSeed(const ShadingSample& sample);

// The scene-linear light that the view transform shows as a background
// component (display 0..1), so a PNG keeps the shader look's backdrop.
float BackdropValue(float display);

// GGX alpha of the shader's glossiness (docs/render-host.md gives the curve).
double RoughnessFromGlossiness(double glossiness);

class PbrShader : public SampleShader {
  public:
    // outputs gives the extra outputs (and is set up by its owner); facts
    // tell the texture's kind.
    PbrShader(const ShaderLibrary& library, ShaderInstance& main, const TextureFacts& facts,
              const OutputShader& outputs, const LookSettings& settings);
    PbrShader(const PbrShader&) = delete;
    PbrShader& operator=(const PbrShader&) = delete;
    ~PbrShader() override;

    int ChannelCount() const override { return outputs_.ChannelCount(); }
    void FillBackground(const float background[4], float* out) const override;
    void Shade(HostState& hostState, const ShadingSample& sample, float* out) const override;

    // The texture's attributes at a sample and the shading normal (internal
    // space, unit length, facing the eye): what Shade lights, and what the
    // map sets write.
    ShaderAttributes ReadAttributes(HostState& hostState, const ShadingSample& sample,
                                    HostVec3* normal) const;

    // The attribute instances' set-up for the main instance's parameters,
    // and their tear-down; on the set-up thread.
    void SetUp(HostState& setupState);
    void TearDown(HostState& setupState);

  private:
    miColor ShadeInstance(HostState& hostState, const ShadingSample& sample,
                          ShaderInstance& instance) const;

    const ShaderLibrary& library_;
    ShaderInstance& main_;
    TextureFacts facts_;
    const OutputShader& outputs_;
    const LookSettings& settings_;
    std::vector<std::unique_ptr<ShaderInstance>> attributes_;
    bool setUp_ = false;
};

}  // namespace host
