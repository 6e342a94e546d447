#pragma once

// The flat engine interface that the renderer front end calls. Every
// operation is safe to call with bad input: failures are reported through the
// error callback (severities QM_SEVERITY_* of quintrel/component.h) and
// answered with the neutral result documented at each operation; no
// exception leaves these functions.

#include <cstdint>
#include <vector>

#include "fileformat/read_records.h"  // ReadProblem
#include "model/texture_kind.h"       // texture kinds KVE_NONE ... KVE_SHADED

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

// Most samples one EvaluateBlock call takes.
inline constexpr int32_t kMaxBlockSamples = 64;

// Up to kMaxBlockSamples evaluations of one attribute, field by field: sample
// i's request is every array's element i, laid out as EvalRequest has it.
// Samples of one block may differ in every field but the attribute.
struct EvalBlock {
    int32_t count = 0;                   // 1 to kMaxBlockSamples
    int32_t attribute = KVE_ATTR_COLOR;  // surface attribute 0 to 22, for every sample
    float pointX[kMaxBlockSamples];
    float pointY[kMaxBlockSamples];
    float pointZ[kMaxBlockSamples];
    float normalX[kMaxBlockSamples];
    float normalY[kMaxBlockSamples];
    float normalZ[kMaxBlockSamples];
    float sampleSize[kMaxBlockSamples];
    float bumpScale[kMaxBlockSamples];
    float frame[kMaxBlockSamples];
    float incidentX[kMaxBlockSamples];
    float incidentY[kMaxBlockSamples];
    float incidentZ[kMaxBlockSamples];
    float cameraDistance[kMaxBlockSamples];
    float extraB[kMaxBlockSamples];
    float extraA[kMaxBlockSamples];
};

// Tweak index and a pointer to its new value: one f32 (or i32, a byte or a
// zero-terminated text, by the tweak's kind), or three f32 (0 to 1) for a colour.
struct TweakOverride {
    int32_t index;
    const void* value;
};

// Threads: the engine-wide operations, Load, ConvertTo, SetTransform, the
// tweak setters, Clear and KVE_DestroyInstance belong to the renderer's
// instance set-up and tear-down, which never overlap evaluations of the same
// instance. Evaluate and the other instance queries may be called from many
// threads at once; each takes a locked clone of its own.
//
// Neutral results: an instance with nothing loaded (new, after Clear, after
// a failed first Load), a null instance, or an instance whose clone cannot be
// taken answers as below, after reporting through the error callback.

// ---- Engine-wide operations -------------------------------------------------

// Installs the callback for every later message; null drops them.
void KVE_SetErrorCallback(KVE_ErrorCallback callback);
// One-time start-up (logger, adapter tables, registry, message list). Later
// calls return the first call's result without redoing any work.
KVE_Bool KVE_Initialize();
// Always kKveVersion, before and after start-up.
int32_t KVE_Version();
// 1 while any component library is held by a live node.
KVE_Bool KVE_ComponentsLoaded();
// Loads every component library of the directory. 0 for a null or empty
// path, or a directory without libraries.
KVE_Bool KVE_LoadComponents(const char* directory);
// Rebuilds the catalogue when no library is in use; otherwise does nothing.
void KVE_RebuildCatalogue();
// An instance whose cache has workerCount + 1 slots (at least 1), after
// start-up if it has not run. Null when start-up failed, the worker count is
// too large or allocation failed. The caller destroys it with
// KVE_DestroyInstance.
KVE_Instance* KVE_CreateInstance(int32_t workerCount, int32_t secondCount);

// ---- Instance operations, in the order the front end calls them -------------

// The engine's own operations on an instance keep their plain names inside
// the namespace kve; those of the engine as a whole carry the KVE_ prefix.
namespace kve {

// Reads a texture file. 0 for a null or empty name, a file that cannot be
// opened or read; the instance then holds what it held before.
KVE_Bool Load(KVE_Instance* instance, const char* fileName);
// The same, and *problems (when not null) becomes the load's problems in the
// order they arose, for a caller that lists them with file and line: every
// error and warning the reader recorded (the openings of its report scopes
// left out), or the one reason the file was not read (it could not be
// opened, say). The load fails when any of them is an error (level
// kLevelError), whether or not the file holds every optional keyword.
KVE_Bool Load(KVE_Instance* instance, const char* fileName, std::vector<ReadProblem>* problems);
// The document's name; "" when nothing is loaded. Never null; valid until
// the next Load or Clear.
const char* GetName(KVE_Instance* instance);
// KVE_NONE ... KVE_SHADED; KVE_NONE when nothing is loaded.
int32_t GetTextureKind(KVE_Instance* instance);
// Whether the surface attribute has a subtree. 0 for an attribute outside
// KVE_ATTR_COLOR ... KVE_ATTR_ALPHA (reported) or nothing loaded.
KVE_Bool IsLinked(KVE_Instance* instance, int32_t attribute);
// Whether any shader node of a shaded texture links its Surface_Bump: the
// root's own, or that of a shader whose output the texture uses, which
// shows only when the samples carry the bump sample size. 0 for another
// kind or nothing loaded.
KVE_Bool IsBumpLinked(KVE_Instance* instance);
// Converts the output kind to KVE_COLOR, KVE_PERCENT or KVE_BUMP. 0 for
// another kind, nothing loaded or a conversion that failed (the texture
// stays as it was).
KVE_Bool ConvertTo(KVE_Instance* instance, int32_t kind);
// Sets the texture-space transform (the forward matrix, 16 values, row by
// row) on every clone. A null matrix is reported and changes nothing.
void SetTransform(KVE_Instance* instance, const float matrix[16]);
// Number of tweaks; 0.
int32_t Tweak_Num(KVE_Instance* instance);
// Whether the document uses that component; 0, also for a null name.
KVE_Bool ComponentExists(KVE_Instance* instance, const char* className, const char* componentName);
// First and last frame of the trigger bank; 1.0 and 1.0.
float GetAnimStart(KVE_Instance* instance);
float GetAnimEnd(KVE_Instance* instance);
// The document's scale; 1.0.
float GetScale(KVE_Instance* instance);
// The document's comment; "" (never null), valid until the next Load or Clear.
const char* GetDescription(KVE_Instance* instance);
// Names of the first tweak and of the one after name; null at the end, for
// an unknown name or nothing loaded. Valid until the next Load or Clear.
const char* Tweak_First(KVE_Instance* instance);
const char* Tweak_Next(KVE_Instance* instance, const char* name);
// The index the index-based operations take; -1 for an unknown name.
int32_t Tweak_AccessTag(KVE_Instance* instance, const char* name);
// KVE_TWEAK_NONE ... KVE_TWEAK_SAMPLING; KVE_TWEAK_NONE for an unknown name.
int32_t Tweak_Type(KVE_Instance* instance, const char* name);
// 0 for an unknown name.
KVE_Bool Tweak_Exists(KVE_Instance* instance, const char* name);
// Value of a Float, Percent or Bump tweak; 0.0.
float Tweak_Get_Float(KVE_Instance* instance, int32_t index);
// Value of an Integer, Mapping or Sampling tweak; 0.
int32_t Tweak_Get_Int(KVE_Instance* instance, int32_t index);
// Writes a Color tweak's value (0 to 1) to rgb; 0, 0, 0.
void Tweak_Get_Color(KVE_Instance* instance, int32_t index, float rgb[3]);
// Sets a scalar tweak on every clone. value is the tweak's 32 bits: an f32
// or i32 bit pattern (a boolean in its low byte). Does nothing on failure;
// a colour or text tweak is refused with a message.
void Tweak_Set(KVE_Instance* instance, int32_t index, uint32_t value);
// Sets a colour tweak (0 to 1) on every clone. Does nothing on failure.
void Tweak_Set_Color(KVE_Instance* instance, int32_t index, const float rgb[3]);
// One evaluation at the request's sample with the overrides applied to this
// call's clone only. The result: red, green, blue (0 to 1) for a colour
// attribute; the value and 0, 0 for a scalar; the vector for Bump and Aniso
// dir. 0, 0, -1.0 for a null request, an attribute out of range, nothing
// loaded or no clone to be had.
EvalResult Evaluate(KVE_Instance* instance, const EvalRequest* request,
                    const TweakOverride* overrides, int32_t overrideCount);
// The evaluations of a block in one call, with the overrides applied once
// for the whole block: results[i] is bit for bit what Evaluate answers for
// sample i's request with the same overrides. results holds block->count
// values. A block whose count is outside 1 to kMaxBlockSamples, or a null
// block or results, is reported and nothing is written; every sample answers
// 0, 0, -1.0 for an attribute out of range, nothing loaded or no clone to be
// had.
void EvaluateBlock(KVE_Instance* instance, const EvalBlock* block, const TweakOverride* overrides,
                   int32_t overrideCount, EvalResult* results);
// Drops the document and every clone; the kind goes back to KVE_NONE.
void Clear(KVE_Instance* instance);

}  // namespace kve

// Clears and destroys the instance; null does nothing.
void KVE_DestroyInstance(KVE_Instance* instance);
