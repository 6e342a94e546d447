#include "engine/evaluation_adapters.h"

#include <cstring>

#include "model/sample_record.h"
#include "model/zeph_node.h"
#include "shader/basic_shader.h"
#include "tweaks/tweak_classes.h"
#include "values/color_rgb.h"

namespace {

void SetUnit(EvalResult* result, const ColorRGB& unit) {
    result->v[0] = unit.red;
    result->v[1] = unit.green;
    result->v[2] = unit.blue;
}

// Colours leave the engine on the 0 to 1 scale; a root that has its colour
// on that scale (a component node) answers without a conversion.
void AdaptColor(EvalResult* result, ZephNode* root, SampleRecord* record, float, float) {
    SetUnit(result, root->EvaluateUnitColor(record));
}

void AdaptPercent(EvalResult* result, ZephNode* root, SampleRecord* record, float, float) {
    result->v[0] = root->EvaluatePercent(record);
    result->v[1] = 0.0f;
    result->v[2] = 0.0f;
}

void AdaptElevation(EvalResult* result, ZephNode* root, SampleRecord* record, float, float) {
    result->v[0] = root->EvaluateBump(record);
    result->v[1] = 0.0f;
    result->v[2] = 0.0f;
}

void AdaptBumpVector(EvalResult* result, ZephNode* root, SampleRecord* record, float sampleSize,
                     float bumpScale) {
    const Vec3 normal = root->EvaluateNormal(record, sampleSize, bumpScale);
    result->v[0] = normal.x;
    result->v[1] = normal.y;
    result->v[2] = normal.z;
}

void AdaptZero(EvalResult* result, ZephNode*, SampleRecord*, float, float) {
    result->v[0] = result->v[1] = result->v[2] = 0.0f;
}

// Kinds 7 (transform) and 10 (spline) have no tweak class: setting does nothing.
void SetNothing(QM_Tweak*, const void*) {}

// Each setter checks the tweak's class, so a kind that does not match the
// tweak leaves it alone. Values arrive as raw 32 bits.
template <class Tweak, class Value>
void SetWord(QM_Tweak* tweak, const void* value) {
    if (Tweak* target = TweakAs<Tweak>(tweak)) {
        Value word;
        std::memcpy(&word, value, sizeof word);
        target->SetValue(word);
    }
}

void SetBool(QM_Tweak* tweak, const void* value) {
    if (auto* target = TweakAs<QM_Tweak_Bool>(tweak)) {
        target->SetValue(*static_cast<const unsigned char*>(value) != 0);
    }
}

// Colours come in on the 0 to 1 scale.
void SetColor(QM_Tweak* tweak, const void* value) {
    if (auto* target = TweakAs<QM_Tweak_Color>(tweak)) {
        float rgb[3];
        std::memcpy(rgb, value, sizeof rgb);
        target->SetValue(UnitToColor({rgb[0], rgb[1], rgb[2]}));
    }
}

void SetString(QM_Tweak* tweak, const void* value) {
    if (auto* target = TweakAs<QM_Tweak_String>(tweak)) {
        target->SetText(static_cast<const char*>(value));
    }
}

constexpr EvaluationAdapterTable kPlainTable = {{
    AdaptColor,       // 0 Color
    AdaptPercent,     // 1 Percent
    AdaptElevation,   // 2 Elevation
    AdaptPercent,     // 3 Diffuse level
    AdaptZero,        // 4 Diffuse function
    AdaptPercent,     // 5 Luminosity
    AdaptPercent,     // 6 Specular level
    AdaptZero,        // 7 Specular function
    AdaptColor,       // 8 Specular color
    AdaptPercent,     // 9 Glossiness
    AdaptPercent,     // 10 Metal level
    AdaptPercent,     // 11 Anisotropy
    AdaptBumpVector,  // 12 Aniso dir
    AdaptPercent,     // 13 Reflectivity
    AdaptColor,       // 14 Environment
    AdaptPercent,     // 15 Transparency
    AdaptBumpVector,  // 16 Refraction
    AdaptPercent,     // 17 CC level
    AdaptPercent,     // 18 CC glossiness
    AdaptBumpVector,  // 19 CC thickness
    AdaptPercent,     // 20 CC smoothness
    AdaptBumpVector,  // 21 Bump
    AdaptPercent,     // 22 Alpha
}};

// Shader adapters read single attributes through the shader's getters. The
// table is chosen only for a root that is the built-in shader.
using ColorGetter = ColorRGB (Tc_BasicShader::*)(SampleRecord*);
using ScalarGetter = float (Tc_BasicShader::*)(SampleRecord*);
using VectorGetter = Vec3 (Tc_BasicShader::*)(SampleRecord*, float, float);

// The root as the shader, told by its schema: only the shader (and classes
// made from it) answers the shader's, and a virtual call costs less per
// sample than a cast through RTTI.
Tc_BasicShader* AsShader(ZephNode* root) {
    return root != nullptr && root->Schema() == &kShaderSchema ? static_cast<Tc_BasicShader*>(root)
                                                               : nullptr;
}

// A root that is not the shader (the table chosen for the wrong root) gives
// zeros instead of being read as one.
void AdaptNotShader(EvalResult* result) {
    result->v[0] = result->v[1] = result->v[2] = 0.0f;
}

template <ColorGetter Getter>
void AdaptShaderColor(EvalResult* result, ZephNode* root, SampleRecord* record, float, float) {
    Tc_BasicShader* shader = AsShader(root);
    if (shader == nullptr) {
        return AdaptNotShader(result);
    }
    SetUnit(result, ColorToUnit((shader->*Getter)(record)));
}

template <ScalarGetter Getter>
void AdaptShaderScalar(EvalResult* result, ZephNode* root, SampleRecord* record, float, float) {
    Tc_BasicShader* shader = AsShader(root);
    if (shader == nullptr) {
        return AdaptNotShader(result);
    }
    result->v[0] = (shader->*Getter)(record);
    result->v[1] = 0.0f;
    result->v[2] = 0.0f;
}

template <VectorGetter Getter>
void AdaptShaderVector(EvalResult* result, ZephNode* root, SampleRecord* record, float sampleSize,
                       float bumpScale) {
    Tc_BasicShader* shader = AsShader(root);
    if (shader == nullptr) {
        return AdaptNotShader(result);
    }
    const Vec3 v = (shader->*Getter)(record, sampleSize, bumpScale);
    result->v[0] = v.x;
    result->v[1] = v.y;
    result->v[2] = v.z;
}

constexpr EvaluationAdapterTable kShaderTable = {{
    AdaptShaderColor<&Tc_BasicShader::GetSurfaceColor>,           // 0 Color
    AdaptShaderScalar<&Tc_BasicShader::GetDiffuseLevel>,          // 1 Percent
    AdaptShaderScalar<&Tc_BasicShader::GetElevation>,             // 2 Elevation
    AdaptShaderScalar<&Tc_BasicShader::GetDiffuseLevel>,          // 3 Diffuse level
    AdaptShaderScalar<&Tc_BasicShader::GetDiffuseFunction>,       // 4 Diffuse function
    AdaptShaderScalar<&Tc_BasicShader::GetLuminosity>,            // 5 Luminosity
    AdaptShaderScalar<&Tc_BasicShader::GetSpecularLevel>,         // 6 Specular level
    AdaptShaderScalar<&Tc_BasicShader::GetSpecularFunction>,      // 7 Specular function
    AdaptShaderColor<&Tc_BasicShader::GetSurfaceColor>,           // 8 Specular color
    AdaptShaderScalar<&Tc_BasicShader::GetGlossiness>,            // 9 Glossiness
    AdaptShaderScalar<&Tc_BasicShader::GetMetalHighlight>,        // 10 Metal level
    AdaptShaderScalar<&Tc_BasicShader::GetAnisotropy>,            // 11 Anisotropy
    AdaptShaderVector<&Tc_BasicShader::GetAnisotropicDirection>,  // 12 Aniso dir
    AdaptShaderScalar<&Tc_BasicShader::GetReflectivity>,          // 13 Reflectivity
    AdaptShaderColor<&Tc_BasicShader::GetEnvironment>,            // 14 Environment
    AdaptShaderScalar<&Tc_BasicShader::GetTransparency>,          // 15 Transparency
    AdaptShaderScalar<&Tc_BasicShader::GetRefraction>,            // 16 Refraction
    AdaptShaderScalar<&Tc_BasicShader::GetClearCoatLevel>,        // 17 CC level
    AdaptShaderScalar<&Tc_BasicShader::GetClearCoatGlossiness>,   // 18 CC glossiness
    AdaptShaderScalar<&Tc_BasicShader::GetClearCoatThickness>,    // 19 CC thickness
    AdaptShaderScalar<&Tc_BasicShader::GetClearCoatSmoothing>,    // 20 CC smoothness
    AdaptShaderVector<&Tc_BasicShader::GetSurfaceBump>,           // 21 Bump
    AdaptShaderScalar<&Tc_BasicShader::GetAlpha>,                 // 22 Alpha
}};

constexpr TweakSetterTable kTweakSetters = {{
    SetWord<QM_Tweak_Int, int32_t>,       // 0
    SetWord<QM_Tweak_Float, float>,       // 1
    SetBool,                              // 2 one byte
    SetColor,                             // 3 on the 0 to 1 scale
    SetWord<QM_Tweak_Percent, float>,     // 4 not clamped
    SetWord<QM_Tweak_Bump, float>,        // 5
    SetString,                            // 6
    SetNothing,                           // 7
    SetWord<QM_Tweak_Sampling, int32_t>,  // 8
    SetWord<QM_Tweak_Mapping, int32_t>,   // 9
    SetNothing,                           // 10
}};

}  // namespace

const EvaluationAdapterTable& PlainAdapterTable() {
    return kPlainTable;
}

const EvaluationAdapterTable& ShaderAdapterTable() {
    return kShaderTable;
}

bool RunAdapter(const EvaluationAdapterTable& table, int32_t attribute, EvalResult* result,
                ZephNode* root, SampleRecord* record, float extraA, float extraB) {
    if (attribute < 0 || attribute >= kSurfaceAttributeCount || result == nullptr ||
        root == nullptr || record == nullptr) {
        return false;
    }
    const EvaluationAdapter adapter = table.entries[attribute];
    if (adapter == nullptr) {
        return false;
    }
    adapter(result, root, record, extraA, extraB);
    return true;
}

const TweakSetterTable& TweakSetters() {
    return kTweakSetters;
}

bool RunTweakSetter(int32_t internalKind, QM_Tweak* tweak, const void* value) {
    if (internalKind < 0 || internalKind >= kTweakKindCount || tweak == nullptr ||
        value == nullptr) {
        return false;
    }
    const TweakSetter setter = kTweakSetters.entries[internalKind];
    if (setter == nullptr) {
        return false;
    }
    setter(tweak, value);
    return true;
}

int32_t TweakTypeCode(int32_t internalKind) {
    static constexpr int32_t kCodes[kTweakKindCount] = {
        KVE_TWEAK_INTEGER,   // 0
        KVE_TWEAK_FLOAT,     // 1
        KVE_TWEAK_BOOLEAN,   // 2
        KVE_TWEAK_COLOR,     // 3
        KVE_TWEAK_PERCENT,   // 4
        KVE_TWEAK_BUMP,      // 5
        KVE_TWEAK_STRING,    // 6
        KVE_TWEAK_NONE,      // 7
        KVE_TWEAK_SAMPLING,  // 8
        KVE_TWEAK_MAPPING,   // 9
        KVE_TWEAK_NONE,      // 10
    };
    if (internalKind < 0 || internalKind >= kTweakKindCount) {
        return KVE_TWEAK_NONE;
    }
    return kCodes[internalKind];
}
