// The shader's single-attribute getters, its source getters and the
// linked query of each surface attribute.

#include "shader/basic_shader.h"

namespace {

// The surface attribute each index reads.
constexpr ShaderInput kAttributeInputs[23] = {
    ShaderInput::SurfaceColor,          // 0 Color
    ShaderInput::DiffuseLevel,          // 1 Percent
    ShaderInput::SurfaceBump,           // 2 Elevation
    ShaderInput::DiffuseLevel,          // 3 Diffuse level
    ShaderInput::DiffuseFunction,       // 4
    ShaderInput::Luminosity,            // 5
    ShaderInput::SpecularLevel,         // 6
    ShaderInput::SpecularFunction,      // 7
    ShaderInput::SurfaceColor,          // 8 Specular color
    ShaderInput::Glossiness,            // 9
    ShaderInput::MetalHighlight,        // 10
    ShaderInput::Anisotropy,            // 11
    ShaderInput::AnisotropicDirection,  // 12
    ShaderInput::Reflectivity,          // 13
    ShaderInput::Environment,           // 14
    ShaderInput::Transparency,          // 15
    ShaderInput::Refraction,            // 16
    ShaderInput::ClearCoatLevel,        // 17
    ShaderInput::ClearCoatGlossiness,   // 18
    ShaderInput::ClearCoatThickness,    // 19
    ShaderInput::ClearCoatSmoothing,    // 20
    ShaderInput::SurfaceBump,           // 21 Bump
    ShaderInput::Alpha,                 // 22
};

// The texture type a source must have to stand behind an input.
int32_t ExpectedType(ShaderInput input) {
    // The cases follow the holder types in the class: DFcolor inputs expect a colour texture,
    // DFfloat inputs a bump texture, and the DFpercent inputs fall to the default. A new colour or
    // float input needs its own case, or its sources will be checked against the percent type.
    switch (input) {
        case ShaderInput::SurfaceColor:
        case ShaderInput::Environment:
            return KVE_COLOR;
        case ShaderInput::AnisotropicDirection:
        case ShaderInput::Refraction:
        case ShaderInput::ClearCoatThickness:
        case ShaderInput::SurfaceBump:
            return KVE_BUMP;
        default:
            return KVE_PERCENT;
    }
}

}  // namespace

// First step of every single-attribute getter. A null sample keeps the one already in place, so
// several attributes can be asked for at the same point by passing the sample once and null
// afterwards.
void Tc_BasicShader::TakeSample(SampleRecord* sample) {
    if (sample != nullptr) {
        CurrentSample() = *sample;
    }
    // Comes after the copy, because the texture point has to follow the new sample. It runs for a
    // null sample as well.
    UpdateTexturePoint();
}

// Pattern of the plain getters: set the current sample, then ask the holder. The holder is given
// no sample, so the order matters. The earlier sample is not put back, and each call leaves its
// own behind for the next one.
ColorRGB Tc_BasicShader::GetSurfaceColor(SampleRecord* sample) {
    TakeSample(sample);
    return surfaceColor.GetColor();
}

float Tc_BasicShader::GetDiffuseLevel(SampleRecord* sample) {
    TakeSample(sample);
    return diffuseLevel.GetPercent();
}

float Tc_BasicShader::GetDiffuseFunction(SampleRecord* sample) {
    TakeSample(sample);
    return diffuseFunction.GetPercent();
}

float Tc_BasicShader::GetLuminosity(SampleRecord* sample) {
    TakeSample(sample);
    return luminosity.GetPercent();
}

float Tc_BasicShader::GetSpecularLevel(SampleRecord* sample) {
    TakeSample(sample);
    return specularLevel.GetPercent();
}

float Tc_BasicShader::GetSpecularFunction(SampleRecord* sample) {
    TakeSample(sample);
    return specularFunction.GetPercent();
}

float Tc_BasicShader::GetGlossiness(SampleRecord* sample) {
    TakeSample(sample);
    return glossiness.GetPercent();
}

float Tc_BasicShader::GetMetalHighlight(SampleRecord* sample) {
    TakeSample(sample);
    return metalHighlight.GetPercent();
}

float Tc_BasicShader::GetAnisotropy(SampleRecord* sample) {
    TakeSample(sample);
    return anisotropy.GetPercent();
}

// Asks the producer for a normal, which the float holder cannot deliver; the number stored in the
// holder plays no part. Step and scale go to the producer unchanged and have no effect when the
// input is unlinked.
Vec3 Tc_BasicShader::GetAnisotropicDirection(SampleRecord* sample, float step, float scale) {
    TakeSample(sample);
    ZephNode* producer = InputNode(&anisotropicDirection);
    if (producer == nullptr) {
        return Vec3{0.0f, 1.0f, 0.0f};
    }
    // Passes the shader's own copy and not the argument, which may be null.
    return producer->EvaluateNormal(&CurrentSample(), step, scale);
}

float Tc_BasicShader::GetReflectivity(SampleRecord* sample) {
    TakeSample(sample);
    return reflectivity.GetPercent();
}

ColorRGB Tc_BasicShader::GetEnvironment(SampleRecord* sample) {
    TakeSample(sample);
    return environment.GetColor();
}

float Tc_BasicShader::GetTransparency(SampleRecord* sample) {
    TakeSample(sample);
    return transparency.GetPercent();
}

// Read as a plain float and not as a percent, since values above 1 are normal here: the holder
// starts at 1.5. The 0.2 to 5 range of the control is not enforced in this getter.
float Tc_BasicShader::GetRefraction(SampleRecord* sample) {
    TakeSample(sample);
    return refraction.GetFloat();
}

float Tc_BasicShader::GetClearCoatLevel(SampleRecord* sample) {
    TakeSample(sample);
    return clearCoatLevel.GetPercent();
}

float Tc_BasicShader::GetClearCoatGlossiness(SampleRecord* sample) {
    TakeSample(sample);
    return clearCoatGlossiness.GetPercent();
}

float Tc_BasicShader::GetClearCoatThickness(SampleRecord* sample) {
    TakeSample(sample);
    return clearCoatThickness.GetFloat();
}

float Tc_BasicShader::GetClearCoatSmoothing(SampleRecord* sample) {
    TakeSample(sample);
    return clearCoatSmoothing.GetPercent();
}

// Works like GetAnisotropicDirection but falls back to the sample's normal, so an unlinked bump
// leaves the surface direction as it was. With a null sample that is the normal of the sample
// taken before.
Vec3 Tc_BasicShader::GetSurfaceBump(SampleRecord* sample, float step, float scale) {
    TakeSample(sample);
    ZephNode* producer = InputNode(&surfaceBump);
    if (producer == nullptr) {
        return CurrentSample().normal;
    }
    return producer->EvaluateNormal(&CurrentSample(), step, scale);
}

// Reads the same link as GetSurfaceBump, but as a height and not as a normal. Unlinked it gives 0,
// whatever number the surfaceBump holder stores.
float Tc_BasicShader::GetElevation(SampleRecord* sample) {
    TakeSample(sample);
    ZephNode* producer = InputNode(&surfaceBump);
    return producer != nullptr ? producer->EvaluateBump(&CurrentSample()) : 0.0f;
}

float Tc_BasicShader::GetAlpha(SampleRecord* sample) {
    TakeSample(sample);
    return alpha.GetPercent();
}

// Finds the producer, then checks its type and after that its source. Null therefore does not mean
// unlinked: a percent node behind SurfaceColor is turned down here, while IsAttributeLinked(0,
// false) still reports the link.
ZephNode* Tc_BasicShader::GetAttributeSource(ShaderInput input, bool allowNested) {
    ZephNode* node = InputNode(Input(input));
    if (node == nullptr || node->Type() != ExpectedType(input)) {
        return nullptr;
    }
    const int32_t source = node->Source();
    // Document nodes pass only with allowNested; any other source is refused either way.
    if (source == kSourceTexture || source == kSourceGenerator ||
        (allowNested && source == kSourceDocument)) {
        return node;
    }
    return nullptr;
}

// This and the getters after it only name their input. They are virtual, but GetAttributeSource is
// not and does not call them, so overriding one changes neither its result nor that of
// IsAttributeLinked.
ZephNode* Tc_BasicShader::GetSurfaceColorSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::SurfaceColor, allowNested);
}
ZephNode* Tc_BasicShader::GetDiffuseLevelSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::DiffuseLevel, allowNested);
}
ZephNode* Tc_BasicShader::GetDiffuseFunctionSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::DiffuseFunction, allowNested);
}
ZephNode* Tc_BasicShader::GetLuminositySource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Luminosity, allowNested);
}
ZephNode* Tc_BasicShader::GetSpecularLevelSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::SpecularLevel, allowNested);
}
ZephNode* Tc_BasicShader::GetSpecularFunctionSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::SpecularFunction, allowNested);
}
ZephNode* Tc_BasicShader::GetGlossinessSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Glossiness, allowNested);
}
ZephNode* Tc_BasicShader::GetMetalHighlightSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::MetalHighlight, allowNested);
}
ZephNode* Tc_BasicShader::GetAnisotropySource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Anisotropy, allowNested);
}
// Accepts only a bump node, the type expected where GetAnisotropicDirection wants a normal.
ZephNode* Tc_BasicShader::GetAnisotropicDirectionSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::AnisotropicDirection, allowNested);
}
ZephNode* Tc_BasicShader::GetReflectivitySource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Reflectivity, allowNested);
}
ZephNode* Tc_BasicShader::GetEnvironmentSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Environment, allowNested);
}
ZephNode* Tc_BasicShader::GetTransparencySource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Transparency, allowNested);
}
ZephNode* Tc_BasicShader::GetRefractionSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Refraction, allowNested);
}
ZephNode* Tc_BasicShader::GetClearCoatLevelSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::ClearCoatLevel, allowNested);
}
ZephNode* Tc_BasicShader::GetClearCoatGlossinessSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::ClearCoatGlossiness, allowNested);
}
ZephNode* Tc_BasicShader::GetClearCoatThicknessSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::ClearCoatThickness, allowNested);
}
ZephNode* Tc_BasicShader::GetClearCoatSmoothingSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::ClearCoatSmoothing, allowNested);
}
// Stands behind both the elevation and the bump attribute, 2 and 21, which share this one input.
ZephNode* Tc_BasicShader::GetSurfaceBumpSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::SurfaceBump, allowNested);
}
ZephNode* Tc_BasicShader::GetAlphaSource(bool allowNested) {
    return GetAttributeSource(ShaderInput::Alpha, allowNested);
}

// Attribute numbers are not ShaderInput values, so they must go through the table and not be cast:
// attribute 8 gives SurfaceColor, while the enumerator of value 8 is Anisotropy.
bool Tc_BasicShader::AttributeInput(int32_t attribute, ShaderInput* input) {
    // The bound 23 is the table's length and has to grow with it. On false, *input is left
    // untouched.
    if (attribute < 0 || attribute >= 23 || input == nullptr) {
        return false;
    }
    *input = kAttributeInputs[attribute];
    return true;
}

// Looks only at the link and takes no sample, so the current sample stays as it is.
bool Tc_BasicShader::IsAttributeLinked(int32_t attribute, bool texturesOnly) {
    ShaderInput input{};
    if (!AttributeInput(attribute, &input)) {
        return false;
    }
    if (texturesOnly) {
        // Nested sources are not allowed here, so an input fed by a document node counts as
        // unlinked with texturesOnly and as linked without it.
        return GetAttributeSource(input, false) != nullptr;
    }
    // Any link counts, whatever the type or source of its producer.
    return Input(input)->IsLinked();
}
