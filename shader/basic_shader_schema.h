#pragma once

#include <cstdint>

#include "model/node_schema.h"
#include "model/qm_texture.h"

// The built-in shader as data: its twenty-six controls in the order of its
// "Color:" block, which is also the order of its control description. The
// reader, the writer, the description, the check's advice and the shader's
// own defaults all read this one table.

// The twenty linkable inputs of the shader, in the order of its file block
// and of its source getters.
enum class ShaderInput : int32_t {
    SurfaceColor,
    DiffuseLevel,
    DiffuseFunction,
    Luminosity,
    SpecularLevel,
    SpecularFunction,
    Glossiness,
    MetalHighlight,
    Anisotropy,
    AnisotropicDirection,
    Reflectivity,
    Environment,
    Transparency,
    Refraction,
    ClearCoatLevel,
    ClearCoatGlossiness,
    ClearCoatThickness,
    ClearCoatSmoothing,
    SurfaceBump,
    Alpha,
};
inline constexpr int32_t kShaderInputCount = 20;

// The six plain light values come first, then the inputs.
enum class ShaderLight : int32_t {
    Light1Color,
    Light1Rise,
    Light1Rotate,
    Light2Color,
    Light2Rise,
    Light2Rotate,
};
inline constexpr int32_t kShaderLightCount = 6;
inline constexpr int32_t kShaderControlCount = kShaderLightCount + kShaderInputCount;

namespace shader_schema {

// Flag of the two function inputs, which have no place in the layout.
inline constexpr uint32_t kFunctionFlags = 32;

constexpr ControlSpec Light(const char* name, ValueKind kind, ControlDefault value,
                            int32_t layoutId) {
    // The rises and rotates carry the description flag; the colours do not.
    return {name, kind, false, value, 0.0f, 0.0f, layoutId, kind != kValueColor, 0};
}

constexpr ControlSpec Input(const char* name, ValueKind kind, ControlDefault value,
                            int32_t layoutId, float minimum = 0.0f, float maximum = 0.0f,
                            uint32_t flags = 0) {
    return {name, kind, true, value, minimum, maximum, layoutId, false, flags};
}

constexpr ControlDefault Number(float number) {
    return {number, {}};
}

constexpr ControlDefault Color(float red, float green, float blue) {
    return {0.0f, {red, green, blue}};
}

}  // namespace shader_schema

inline constexpr ControlSpec kShaderControls[kShaderControlCount] = {
    shader_schema::Light("Light1_Color", kValueColor, shader_schema::Color(255, 255, 255), 0),
    shader_schema::Light("Light1_Rise", kValuePercent, shader_schema::Number(0.7f), 2),
    shader_schema::Light("Light1_Rotate", kValuePercent, shader_schema::Number(0.85f), 4),
    shader_schema::Light("Light2_Color", kValueColor, shader_schema::Color(128, 128, 128), 1),
    shader_schema::Light("Light2_Rise", kValuePercent, shader_schema::Number(0.03f), 3),
    shader_schema::Light("Light2_Rotate", kValuePercent, shader_schema::Number(0.15f), 5),
    shader_schema::Input("Surface_Color", kValueColor, shader_schema::Color(63, 146, 237), 8),
    shader_schema::Input("Diffuse_Level", kValuePercent, shader_schema::Number(1.0f), 9),
    shader_schema::Input("Diffuse_Function", kValuePercent, shader_schema::Number(0.5f), -1, 0, 0,
                         shader_schema::kFunctionFlags),
    shader_schema::Input("Luminosity", kValuePercent, shader_schema::Number(0.0f), 11),
    shader_schema::Input("Specular_Level", kValuePercent, shader_schema::Number(0.2f), 12),
    shader_schema::Input("Specular_Function", kValuePercent, shader_schema::Number(0.5f), -1, 0, 0,
                         shader_schema::kFunctionFlags),
    shader_schema::Input("Glossiness", kValuePercent, shader_schema::Number(0.2f), 13),
    shader_schema::Input("Metal_Highlight", kValuePercent, shader_schema::Number(0.0f), 14),
    shader_schema::Input("Anisotropy", kValuePercent, shader_schema::Number(0.0f), 15),
    shader_schema::Input("Anisotropic_Direction", kValueBump, shader_schema::Number(0.0f), -1),
    shader_schema::Input("Reflectivity", kValuePercent, shader_schema::Number(0.0f), 16),
    shader_schema::Input("Environment", kValueColor, shader_schema::Color(180, 180, 240), 17),
    shader_schema::Input("Transparency", kValuePercent, shader_schema::Number(0.0f), 18),
    shader_schema::Input("Refraction", kValueBump, shader_schema::Number(1.5f), 19, 0.2f, 5.0f),
    shader_schema::Input("Clear_Coat_Level", kValuePercent, shader_schema::Number(0.0f), 20),
    shader_schema::Input("Clear_Coat_Glossiness", kValuePercent, shader_schema::Number(0.4f), 21),
    shader_schema::Input("Clear_Coat_Thickness", kValueBump, shader_schema::Number(0.0f), 22),
    shader_schema::Input("Clear_Coat_Smoothing", kValuePercent, shader_schema::Number(0.0f), 23),
    shader_schema::Input("Surface_Bump", kValueBump, shader_schema::Number(0.0f), -1),
    shader_schema::Input("Alpha", kValuePercent, shader_schema::Number(1.0f), -1),
};

// The row of a light value and of an input.
constexpr int32_t ShaderRow(ShaderLight light) {
    return static_cast<int32_t>(light);
}
constexpr int32_t ShaderRow(ShaderInput input) {
    return kShaderLightCount + static_cast<int32_t>(input);
}
constexpr const ControlSpec& ShaderControl(ShaderLight light) {
    return kShaderControls[ShaderRow(light)];
}
constexpr const ControlSpec& ShaderControl(ShaderInput input) {
    return kShaderControls[ShaderRow(input)];
}

// An input's default: its colour for a colour input, else its number.
template <ShaderInput input>
constexpr auto ShaderDefault() {
    if constexpr (ShaderControl(input).kind == kValueColor) {
        return ShaderControl(input).value.color;
    } else {
        return ShaderControl(input).value.number;
    }
}

// The order in which the inputs are listed, copied and relinked.
inline constexpr int32_t kShaderInputOrder[kShaderInputCount] = {
    ShaderRow(ShaderInput::SurfaceColor),       ShaderRow(ShaderInput::DiffuseLevel),
    ShaderRow(ShaderInput::DiffuseFunction),    ShaderRow(ShaderInput::SpecularLevel),
    ShaderRow(ShaderInput::Glossiness),         ShaderRow(ShaderInput::MetalHighlight),
    ShaderRow(ShaderInput::Anisotropy),         ShaderRow(ShaderInput::AnisotropicDirection),
    ShaderRow(ShaderInput::SpecularFunction),   ShaderRow(ShaderInput::Reflectivity),
    ShaderRow(ShaderInput::Environment),        ShaderRow(ShaderInput::Transparency),
    ShaderRow(ShaderInput::Refraction),         ShaderRow(ShaderInput::Alpha),
    ShaderRow(ShaderInput::Luminosity),         ShaderRow(ShaderInput::SurfaceBump),
    ShaderRow(ShaderInput::ClearCoatLevel),     ShaderRow(ShaderInput::ClearCoatGlossiness),
    ShaderRow(ShaderInput::ClearCoatThickness), ShaderRow(ShaderInput::ClearCoatSmoothing),
};

inline constexpr NodeSchema kShaderSchema = {"Torvelle_Shader", kTextureOutputs, kShaderControls,
                                             kShaderInputOrder};
