#include "engine/kve_instance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "components/component_abi.h"
#include "engine/kve_log.h"
#include "model/qm_texture.h"
#include "model/transform.h"
#include "platform/windows_path.h"

namespace {

constexpr EvalResult kFailedEvaluation = {{0.0f, 0.0f, -1.0f}};
constexpr const char* kNoLockedNode = "Unable to get a locked texture node";

void Report(KVE_Instance* instance, int32_t severity, const char* source, const char* message) {
    KVE_ReportDirect(instance, severity, source, message);
}

// A null handle is answered like an empty instance, reported without an object.
bool HaveInstance(KVE_Instance* instance, const char* source) {
    if (instance != nullptr) {
        return true;
    }
    KVE_ReportDirect(nullptr, QM_SEVERITY_ERROR, source, "NULL instance");
    return false;
}

// Takes a locked clone for a query, reporting message when none can be had.
bool TakeClone(KVE_Instance* instance, const char* source, const char* message,
               LockedTextureNode* node) {
    if (!HaveInstance(instance, source)) {
        return false;
    }
    *node = instance->cache.GetLockedTextureNode();
    if (!node->IsValid()) {
        Report(instance, QM_SEVERITY_ERROR, source, message);
        return false;
    }
    return true;
}

// What a held clone is asked (its root, tweaker, nodes, trigger bank) arrives
// with the document and the texture nodes. No clone can exist before then, so
// these queries end here with the failure result.
void ReleaseUnanswered(KVE_Instance* instance, const LockedTextureNode& node) {
    instance->cache.Release(node);
}

// A query that needs a held clone: reports when none can be had, and answers
// the failure result either way until there is something to ask the clone.
template <typename T>
T AnswerFromClone(KVE_Instance* instance, const char* source, T failure) {
    LockedTextureNode node;
    if (TakeClone(instance, source, kNoLockedNode, &node)) {
        ReleaseUnanswered(instance, node);
    }
    return failure;
}

}  // namespace

KVE_Instance::KVE_Instance(int32_t slots, int32_t seconds)
    : slotCount(slots),
      secondCount(seconds),
      cache(this, static_cast<uint32_t>(slots)),
      adapterTable(&PlainAdapterTable()) {}

int64_t SlotCountForWorkers(int32_t workerCount) {
    return std::max<int64_t>(int64_t{workerCount} + 1, 1);
}

KVE_Instance* KVE_CreateInstance(int32_t workerCount, int32_t secondCount) {
    if (KVE_Initialize() == 0) {
        return nullptr;
    }
    try {
        const int64_t slots = SlotCountForWorkers(workerCount);
        if (slots > kMaxInstanceSlots) {
            KVE_LogMessage(QM_SEVERITY_ERROR, "KVE_CreateInstance()",
                           "Worker count out of range: " + std::to_string(workerCount));
            return nullptr;
        }
        return new KVE_Instance(static_cast<int32_t>(slots), std::max(secondCount, 1));
    } catch (...) {
        KVE_LogMessage(QM_SEVERITY_ERROR, "KVE_CreateInstance()", "Instance allocation failure");
        return nullptr;
    }
}

void KVE_DestroyInstance(KVE_Instance* instance) {
    if (instance == nullptr) {
        return;
    }
    Clear(instance);
    delete instance;
}

KVE_Bool Load(KVE_Instance* instance, const char* fileName) {
    static constexpr const char* kSource = "KVE_Instance::Load()";
    if (!HaveInstance(instance, kSource)) {
        return 0;
    }
    if (fileName == nullptr) {
        Report(instance, QM_SEVERITY_WARNING, kSource, "NULL filename");
        return 0;
    }
    if (fileName[0] == '\0') {
        Report(instance, QM_SEVERITY_WARNING, kSource, "Empty filename");
        return 0;
    }
    try {
        const std::string hostPath = platform::ToHostPath(fileName);
        std::ifstream stream;
        std::error_code error;
        // A directory opens as a stream here but not on Windows.
        if (!std::filesystem::is_directory(hostPath, error)) {
            stream.open(hostPath, std::ios::in);
        }
        if (!stream.is_open()) {
            Report(instance, QM_SEVERITY_WARNING, kSource,
                   ("Unable to open file: " + std::string(fileName)).c_str());
            return 0;
        }
        // Reading the document comes with the document reader.
        Report(instance, QM_SEVERITY_WARNING, kSource,
               ("Texture files cannot be read yet: " + std::string(fileName)).c_str());
        return 0;
    } catch (const std::bad_alloc&) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "Out of memory");
        return 0;
    } catch (...) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "Unexpected failure");
        return 0;
    }
}

// The information record arrives with the document; until then the texts are
// empty and the scale is neutral. Never null, so that callers may print them.
const char* GetName(KVE_Instance*) {
    return "";
}
const char* GetDescription(KVE_Instance*) {
    return "";
}
float GetScale(KVE_Instance*) {
    return 1.0f;
}

int32_t GetTextureKind(KVE_Instance* instance) {
    return instance != nullptr ? instance->textureKind : KVE_NONE;
}

float GetAnimStart(KVE_Instance* instance) {
    return instance != nullptr ? instance->animStart : 1.0f;
}

float GetAnimEnd(KVE_Instance* instance) {
    return instance != nullptr ? instance->animEnd : 1.0f;
}

KVE_Bool IsLinked(KVE_Instance* instance, int32_t attribute) {
    LockedTextureNode node;
    if (!TakeClone(instance, "KVE_Instance::IsLinked()", "Unable to lock a texture node", &node)) {
        return 0;
    }
    KVE_Bool linked = 0;
    if (node.root != nullptr && node.root->Source() == kSourceShader) {
        if (attribute < 0 || attribute >= kSurfaceAttributeCount) {
            Report(instance, QM_SEVERITY_ERROR, "KVE_Instance::IsConstant/IsLinked()",
                   "Invalid surface attribute specified");
        }
        // The shader's per-input answer comes with the built-in shader node.
    } else {
        linked = node.root != nullptr ? 1 : 0;
    }
    instance->cache.Release(node);
    return linked;
}

KVE_Bool ConvertTo(KVE_Instance* instance, int32_t kind) {
    static constexpr const char* kSource = "KVE_Instance::ConvertTo()";
    if (!HaveInstance(instance, kSource)) {
        return 0;
    }
    // Checked before the equality test: converting an empty engine to "none"
    // is not a success.
    if (instance->textureKind == KVE_NONE) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "Engine is empty, no conversion");
        return 0;
    }
    if (instance->textureKind == kind) {
        return 1;
    }
    if (instance->textureKind == KVE_SHADED || kind == KVE_SHADED) {
        Report(instance, QM_SEVERITY_ERROR, kSource,
               "Engine or conversion type is KVE_SHADED, no conversion");
        return 0;
    }
    // Only kinds 1 to 3 can be pasted; anything else would fail the paste.
    if (kind < KVE_COLOR || kind > KVE_BUMP) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "Bad Torvelle paste");
        return 0;
    }
    LockedTextureNode node;
    if (!TakeClone(instance, kSource, kNoLockedNode, &node)) {
        return 0;
    }
    ReleaseUnanswered(instance, node);
    return 0;
}

void SetTransform(KVE_Instance* instance, const float matrix[16]) {
    static constexpr const char* kSource = "KVE_Instance::SetTransform()";
    if (!HaveInstance(instance, kSource)) {
        return;
    }
    if (matrix == nullptr) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "NULL matrix");
        return;
    }
    Transform transform;
    transform.SetForward(matrix);
    instance->cache.SetTransform(transform);
}

int32_t Tweak_Num(KVE_Instance* instance) {
    return AnswerFromClone<int32_t>(instance, "KVE_Instance::Tweak_Num()", 0);
}

KVE_Bool ComponentExists(KVE_Instance* instance, const char* className, const char* componentName) {
    if (className == nullptr || componentName == nullptr) {
        return 0;
    }
    return AnswerFromClone<KVE_Bool>(instance, "KVE_Instance::ComponentExists()", 0);
}

const char* Tweak_First(KVE_Instance* instance) {
    return AnswerFromClone<const char*>(instance, "KVE_Instance::Tweak_First()", nullptr);
}

const char* Tweak_Next(KVE_Instance* instance, const char*) {
    return AnswerFromClone<const char*>(instance, "KVE_Instance::Tweak_Next()", nullptr);
}

int32_t Tweak_AccessTag(KVE_Instance* instance, const char*) {
    return AnswerFromClone<int32_t>(instance, "KVE_Instance::Tweak_AccessTag()", -1);
}

int32_t Tweak_Type(KVE_Instance* instance, const char*) {
    return AnswerFromClone<int32_t>(instance, "KVE_Instance::Tweak_Type()", KVE_TWEAK_NONE);
}

KVE_Bool Tweak_Exists(KVE_Instance* instance, const char*) {
    return AnswerFromClone<KVE_Bool>(instance, "KVE_Instance::Tweak_Exists()", 0);
}

float Tweak_Get_Float(KVE_Instance* instance, int32_t) {
    return AnswerFromClone<float>(instance, "KVE_Instance::Tweak_Get_Float()", 0.0f);
}

int32_t Tweak_Get_Int(KVE_Instance* instance, int32_t) {
    return AnswerFromClone<int32_t>(instance, "KVE_Instance::Tweak_Get_Int()", 0);
}

void Tweak_Get_Color(KVE_Instance* instance, int32_t, float rgb[3]) {
    if (rgb != nullptr) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
    }
    AnswerFromClone<int>(instance, "KVE_Instance::Tweak_Get_Color()", 0);
}

namespace {

// Tweak_Set and Tweak_Set_Color: under all locks, set the value in every
// slot's clone up to the first slot without one. The tweaker and the copy
// buffer refresh come with the document; no slot has a clone before then.
void SetTweakEverywhere(KVE_Instance* instance, const char* source, const void* value) {
    if (!HaveInstance(instance, source) || value == nullptr) {
        return;
    }
    instance->cache.LockAll();
    for (int32_t slot = 0; slot < instance->slotCount; ++slot) {
        if (instance->cache.GetSlot(slot).clone == nullptr) {
            break;
        }
    }
    instance->cache.UnlockAll();
}

}  // namespace

void Tweak_Set(KVE_Instance* instance, int32_t, uint32_t value) {
    SetTweakEverywhere(instance, "KVE_Instance::Tweak_Set()", &value);
}

void Tweak_Set_Color(KVE_Instance* instance, int32_t, const float rgb[3]) {
    SetTweakEverywhere(instance, "KVE_Instance::Tweak_Set_Color()", rgb);
}

EvalResult Evaluate(KVE_Instance* instance, const EvalRequest* request,
                    const TweakOverride* overrides, int32_t overrideCount) {
    static constexpr const char* kSource = "KVE_Instance::Evaluate()";
    if (!HaveInstance(instance, kSource)) {
        return kFailedEvaluation;
    }
    if (request == nullptr) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "NULL evaluation request");
        return kFailedEvaluation;
    }
    // Checked before any lock so that the adapter table is never indexed out
    // of range.
    if (request->attribute < 0 || request->attribute >= kSurfaceAttributeCount) {
        Report(instance, QM_SEVERITY_ERROR, kSource, "Invalid surface attribute specified");
        return kFailedEvaluation;
    }
    LockedTextureNode node;
    if (!TakeClone(instance, kSource, kNoLockedNode, &node)) {
        return kFailedEvaluation;
    }
    SampleRecord& record = *node.record;
    record.point = {request->point[0], request->point[1], request->point[2]};
    record.normal = {request->normal[0], request->normal[1], request->normal[2]};
    record.extraA = request->extraA;
    record.extraB = request->extraB;
    // Still to come with the document: request fields 6, 8, 9-11 and 12 into
    // the clone document, and the overrides through the clone's tweaker.
    (void)overrides;
    (void)overrideCount;
    EvalResult result = kFailedEvaluation;
    if (!RunAdapter(*instance->adapterTable, request->attribute, &result, node.root, node.record,
                    request->sampleSize, request->bumpScale)) {
        result = kFailedEvaluation;
    }
    instance->cache.Release(node);
    return result;
}

void Clear(KVE_Instance* instance) {
    if (instance == nullptr) {
        return;
    }
    instance->cache.Clear(true);
    instance->adapterTable = &PlainAdapterTable();
    instance->textureKind = KVE_NONE;
    instance->animStart = 1.0f;
    instance->animEnd = 1.0f;
}
