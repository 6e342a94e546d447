#pragma once

// The flat engine interface that the renderer front end calls. Every
// operation is safe to call with bad input: failures are reported through the
// error callback and answered with the neutral result documented here; no
// exception leaves these functions.

#include <cstdint>

#include "model/texture_kind.h"  // texture kinds KVE_NONE ... KVE_SHADED

struct KVE_Instance;

// Booleans cross the interface as one byte: 1 true, 0 false.
using KVE_Bool = unsigned char;

inline constexpr int32_t kKveVersion = 253;

// Surface attributes: the outputs an evaluation can ask for (EvalRequest
// field 13, IsLinked).
enum : int32_t {
    KVE_ATTR_COLOR = 0,
    KVE_ATTR_PERCENT = 1,
    KVE_ATTR_ELEVATION = 2,
    KVE_ATTR_DIFFUSE_LEVEL = 3,
    KVE_ATTR_DIFFUSE_FUNCTION = 4,
    KVE_ATTR_LUMINOSITY = 5,
    KVE_ATTR_SPECULAR_LEVEL = 6,
    KVE_ATTR_SPECULAR_FUNCTION = 7,
    KVE_ATTR_SPECULAR_COLOR = 8,
    KVE_ATTR_GLOSSINESS = 9,
    KVE_ATTR_METAL_LEVEL = 10,
    KVE_ATTR_ANISOTROPY = 11,
    KVE_ATTR_ANISO_DIR = 12,
    KVE_ATTR_REFLECTIVITY = 13,
    KVE_ATTR_ENVIRONMENT = 14,
    KVE_ATTR_TRANSPARENCY = 15,
    KVE_ATTR_REFRACTION = 16,
    KVE_ATTR_CC_LEVEL = 17,
    KVE_ATTR_CC_GLOSSINESS = 18,
    KVE_ATTR_CC_THICKNESS = 19,
    KVE_ATTR_CC_SMOOTHNESS = 20,
    KVE_ATTR_BUMP = 21,
    KVE_ATTR_ALPHA = 22,
};
inline constexpr int32_t kSurfaceAttributeCount = 23;

// Surface attribute names, indexed KVE_ATTR_COLOR ("Color") to KVE_ATTR_ALPHA
// ("Alpha").
extern const char* const kSurfaceAttributeNames[kSurfaceAttributeCount];

// Tweak type codes as they cross this interface.
enum : int32_t {
    KVE_TWEAK_NONE = 0,
    KVE_TWEAK_FLOAT = 1,
    KVE_TWEAK_INTEGER = 2,
    KVE_TWEAK_BOOLEAN = 3,
    KVE_TWEAK_STRING = 4,
    KVE_TWEAK_COLOR = 5,
    KVE_TWEAK_PERCENT = 6,
    KVE_TWEAK_BUMP = 7,
    KVE_TWEAK_MAPPING = 8,
    KVE_TWEAK_SAMPLING = 9,
};

// (object, severity, source, message). object is the reporting KVE_Instance
// or null for messages that come through the process logger. The texts are
// valid only during the call; calls may come from several threads at once.
using KVE_ErrorCallback = void (*)(void* object, int32_t severity, const char* source,
                                   const char* message);

// One evaluation's input: sixteen 32-bit fields.
struct EvalRequest {
    float point[3];        // 0-2: evaluation point, before the instance transform
    float normal[3];       // 3-5: surface normal
    float sampleSize;      // 6
    float bumpScale;       // 7
    float frame;           // 8
    float incident[3];     // 9-11: incident (ray) direction
    float cameraDistance;  // 12: normalised camera distance
    int32_t attribute;     // 13: surface attribute 0 to 22
    float extraB;          // 14
    float extraA;          // 15
};
static_assert(sizeof(EvalRequest) == 64);

// Colours on a 0 to 1 scale; scalars in v[0] with v[1] = v[2] = 0; vectors whole.
struct EvalResult {
    float v[3];
};

// Tweak index and a pointer to its new value: one f32 (or i32, a byte or a
// zero-terminated text, by the tweak's kind), or three f32 (0 to 1) for a colour.
struct TweakOverride {
    int32_t index;
    const void* value;
};

// Engine-wide operations.
void KVE_SetErrorCallback(KVE_ErrorCallback callback);
KVE_Bool KVE_Initialize();
int32_t KVE_Version();
KVE_Bool KVE_ComponentsLoaded();
KVE_Bool KVE_LoadComponents(const char* directory);
void KVE_RebuildCatalogue();
KVE_Instance* KVE_CreateInstance(int32_t workerCount, int32_t secondCount);

// Instance operations, in the order the front end calls them at set-up.
KVE_Bool Load(KVE_Instance* instance, const char* fileName);
const char* GetName(KVE_Instance* instance);
int32_t GetTextureKind(KVE_Instance* instance);
KVE_Bool IsLinked(KVE_Instance* instance, int32_t attribute);
KVE_Bool ConvertTo(KVE_Instance* instance, int32_t kind);
void SetTransform(KVE_Instance* instance, const float matrix[16]);
int32_t Tweak_Num(KVE_Instance* instance);
KVE_Bool ComponentExists(KVE_Instance* instance, const char* className, const char* componentName);
float GetAnimStart(KVE_Instance* instance);
float GetAnimEnd(KVE_Instance* instance);
float GetScale(KVE_Instance* instance);
const char* GetDescription(KVE_Instance* instance);
const char* Tweak_First(KVE_Instance* instance);
const char* Tweak_Next(KVE_Instance* instance, const char* name);
int32_t Tweak_AccessTag(KVE_Instance* instance, const char* name);
int32_t Tweak_Type(KVE_Instance* instance, const char* name);
KVE_Bool Tweak_Exists(KVE_Instance* instance, const char* name);
float Tweak_Get_Float(KVE_Instance* instance, int32_t index);
int32_t Tweak_Get_Int(KVE_Instance* instance, int32_t index);
void Tweak_Get_Color(KVE_Instance* instance, int32_t index, float rgb[3]);
// value is the tweak's 32 bits: an f32 or i32 bit pattern (a boolean in its low byte).
void Tweak_Set(KVE_Instance* instance, int32_t index, uint32_t value);
void Tweak_Set_Color(KVE_Instance* instance, int32_t index, const float rgb[3]);
EvalResult Evaluate(KVE_Instance* instance, const EvalRequest* request,
                    const TweakOverride* overrides, int32_t overrideCount);
void Clear(KVE_Instance* instance);
void KVE_DestroyInstance(KVE_Instance* instance);
