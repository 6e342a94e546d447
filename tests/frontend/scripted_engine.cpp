/*
 * Answers the engine interface from one global script and keeps what the front end did in one
 * global record. Queries read the script; calls such as loading, converting and setting append an
 * entry to the record in call order. A test resets both, fills in the script, runs the front end
 * and then compares the record. The instance handle carries no state, so the script describes the
 * one texture there is. Only the list of evaluations is locked, so the script has to be complete
 * before samples run on several threads.
 */
#include "tests/frontend/scripted_engine.h"

#include <cstring>
#include <mutex>

namespace scripted_engine {
namespace {

Script g_script;
Calls g_calls;
std::mutex g_evaluationMutex;  // samples come from several threads
int g_instanceToken = 0;

// The token's address serves as a non-null handle. It must not be dereferenced, since no
// KVE_Instance lives there, and repeated creations give equal handles.
KVE_Instance* TheInstance() {
    return reinterpret_cast<KVE_Instance*>(&g_instanceToken);
}

const Tweak* FindTweak(const char* name) {
    for (const Tweak& tweak : g_script.tweaks) {
        if (name != nullptr && tweak.name == name) {
            return &tweak;
        }
    }
    return nullptr;
}

// The position in the script's list is the index used by getters, setters and overrides. The lower
// bound matters because Tweak_AccessTag answers -1 for an unknown name, which has to become null
// here and not a huge size_t.
const Tweak* TweakAt(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(g_script.tweaks.size())
               ? &g_script.tweaks[static_cast<size_t>(index)]
               : nullptr;
}

void Note(std::string operation) {
    g_calls.operations.push_back(std::move(operation));
}

}  // namespace

Script& GetScript() {
    return g_script;
}
Calls& GetCalls() {
    return g_calls;
}

void Reset() {
    g_script = Script{};
    g_calls = Calls{};
}

}  // namespace scripted_engine

using scripted_engine::g_calls;
using scripted_engine::g_script;

void KVE_SetErrorCallback(KVE_ErrorCallback callback) {
    g_calls.callback = callback;
}
KVE_Bool KVE_Initialize() {
    return g_script.initializeResult ? 1 : 0;
}
int32_t KVE_Version() {
    return kKveVersion;
}
KVE_Bool KVE_ComponentsLoaded() {
    return g_script.componentsLoaded ? 1 : 0;
}
KVE_Bool KVE_LoadComponents(const char* directory) {
    scripted_engine::Note(std::string("KVE_LoadComponents(") + directory + ")");
    // loadComponentsResult fails every directory, emptyDirectories only those spelled exactly
    // alike: with "/plug/a" listed, "/plug/a" gives 0 and "/plug/b" gives 1.
    return g_script.loadComponentsResult && g_script.emptyDirectories.count(directory) == 0 ? 1 : 0;
}
void KVE_RebuildCatalogue() {
    scripted_engine::Note("KVE_RebuildCatalogue()");
}
KVE_Instance* KVE_CreateInstance(int32_t workerCount, int32_t secondCount) {
    scripted_engine::Note("KVE_CreateInstance(" + std::to_string(workerCount) + ", " +
                          std::to_string(secondCount) + ")");
    return g_script.createInstance ? scripted_engine::TheInstance() : nullptr;
}

KVE_Bool kve::Load(KVE_Instance*, const char* fileName) {
    scripted_engine::Note(std::string("Load(") + fileName + ")");
    return g_script.loadResult ? 1 : 0;
}
const char* kve::GetName(KVE_Instance*) {
    return g_script.name;
}
int32_t kve::GetTextureKind(KVE_Instance*) {
    return g_script.kind;
}
KVE_Bool kve::IsLinked(KVE_Instance*, int32_t attribute) {
    return g_script.linked.count(attribute) != 0 ? 1 : 0;
}
KVE_Bool kve::IsBumpLinked(KVE_Instance*) {
    return g_script.bumpLinked ? 1 : 0;
}
// The attempt is noted before the outcome, so a refused conversion is recorded too. Success
// overwrites the script's own kind, which GetTextureKind then returns until the script is reset or
// changed.
KVE_Bool kve::ConvertTo(KVE_Instance*, int32_t kind) {
    scripted_engine::Note("ConvertTo(" + std::to_string(kind) + ")");
    if (!g_script.convertResult) {
        return 0;
    }
    g_script.kind = kind;
    return 1;
}
void kve::SetTransform(KVE_Instance*, const float matrix[16]) {
    std::memcpy(g_calls.transform.data(), matrix, sizeof(float) * 16);
}
int32_t kve::Tweak_Num(KVE_Instance*) {
    return static_cast<int32_t>(g_script.tweaks.size());
}
KVE_Bool kve::ComponentExists(KVE_Instance*, const char* className, const char* componentName) {
    return g_script.hasTimeComponent && std::strcmp(className, "External") == 0 &&
                   std::strcmp(componentName, "Time") == 0
               ? 1
               : 0;
}
float kve::GetAnimStart(KVE_Instance*) {
    return g_script.animStart;
}
float kve::GetAnimEnd(KVE_Instance*) {
    return g_script.animEnd;
}
float kve::GetScale(KVE_Instance*) {
    return g_script.scale;
}
const char* kve::GetDescription(KVE_Instance*) {
    return g_script.description;
}
const char* kve::Tweak_First(KVE_Instance*) {
    return g_script.tweaks.empty() ? nullptr : g_script.tweaks.front().name.c_str();
}
// Walks by name, so names have to be unique: with A, A, B the call for A would keep returning the
// second A and never reach B. Comparing i + 1 with the size keeps an empty list from wrapping
// below zero.
const char* kve::Tweak_Next(KVE_Instance*, const char* name) {
    for (size_t i = 0; i + 1 < g_script.tweaks.size(); ++i) {
        if (g_script.tweaks[i].name == name) {
            return g_script.tweaks[i + 1].name.c_str();
        }
    }
    return nullptr;
}
int32_t kve::Tweak_AccessTag(KVE_Instance*, const char* name) {
    for (size_t i = 0; i < g_script.tweaks.size(); ++i) {
        if (g_script.tweaks[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}
int32_t kve::Tweak_Type(KVE_Instance*, const char* name) {
    const scripted_engine::Tweak* tweak = scripted_engine::FindTweak(name);
    return tweak != nullptr ? tweak->type : KVE_TWEAK_NONE;
}
KVE_Bool kve::Tweak_Exists(KVE_Instance*, const char* name) {
    return scripted_engine::FindTweak(name) != nullptr ? 1 : 0;
}
float kve::Tweak_Get_Float(KVE_Instance*, int32_t index) {
    const scripted_engine::Tweak* tweak = scripted_engine::TweakAt(index);
    return tweak != nullptr ? tweak->floatValue : 0.0f;
}
int32_t kve::Tweak_Get_Int(KVE_Instance*, int32_t index) {
    const scripted_engine::Tweak* tweak = scripted_engine::TweakAt(index);
    return tweak != nullptr ? tweak->intValue : 0;
}
void kve::Tweak_Get_Color(KVE_Instance*, int32_t index, float rgb[3]) {
    const scripted_engine::Tweak* tweak = scripted_engine::TweakAt(index);
    for (int c = 0; c < 3; ++c) {
        rgb[c] = tweak != nullptr ? tweak->color[static_cast<size_t>(c)] : 0.0f;
    }
}
// The value is 32 raw bits: the tests expect a float as its bit pattern and an integer cast to
// unsigned. It is recorded but not applied, so the getters go on returning the scripted value.
void kve::Tweak_Set(KVE_Instance*, int32_t index, uint32_t value) {
    g_calls.sets.emplace_back(index, value);
}
void kve::Tweak_Set_Color(KVE_Instance*, int32_t index, const float rgb[3]) {
    g_calls.colorSets.push_back({index, {rgb[0], rgb[1], rgb[2]}});
}
EvalResult kve::Evaluate(KVE_Instance*, const EvalRequest* request, const TweakOverride* overrides,
                         int32_t overrideCount) {
    scripted_engine::Evaluation evaluation{*request, {}};
    for (int32_t k = 0; k < overrideCount; ++k) {
        const scripted_engine::Tweak* tweak = scripted_engine::TweakAt(overrides[k].index);
        const auto* values = static_cast<const float*>(overrides[k].value);
        // A colour override is read as three floats, anything else as one, an unknown index
        // included. The values are copied, so the entry keeps what this sample saw even if the
        // caller changes the memory afterwards.
        const int count = tweak != nullptr && tweak->type == KVE_TWEAK_COLOR ? 3 : 1;
        evaluation.overrides.push_back({overrides[k].index, {values, values + count}});
    }
    {
        // Held just for the append, so a scripted evaluate function runs outside the lock and may
        // be entered by several threads at once. The order of entries from different threads is
        // not fixed.
        std::lock_guard lock(scripted_engine::g_evaluationMutex);
        g_calls.evaluations.push_back(evaluation);
    }
    if (g_script.evaluate) {
        return g_script.evaluate(*request);
    }
    // The attribute number goes into the first component: attribute 3 answers (3, 0, 0), which
    // lets a test see from the result what was asked for.
    return EvalResult{{static_cast<float>(request->attribute), 0.0f, 0.0f}};
}
// Each sample of a block is recorded and answered as its own Evaluate.
void kve::EvaluateBlock(KVE_Instance* instance, const EvalBlock* block,
                        const TweakOverride* overrides, int32_t overrideCount,
                        EvalResult* results) {
    // Gathers the block's per-field arrays into one request per sample; the attribute and the
    // overrides are shared by the whole block.
    for (int32_t i = 0; i < block->count; ++i) {
        EvalRequest r{};
        r.point[0] = block->pointX[i];
        r.point[1] = block->pointY[i];
        r.point[2] = block->pointZ[i];
        r.normal[0] = block->normalX[i];
        r.normal[1] = block->normalY[i];
        r.normal[2] = block->normalZ[i];
        r.sampleSize = block->sampleSize[i];
        r.bumpScale = block->bumpScale[i];
        r.frame = block->frame[i];
        r.incident[0] = block->incidentX[i];
        r.incident[1] = block->incidentY[i];
        r.incident[2] = block->incidentZ[i];
        r.cameraDistance = block->cameraDistance[i];
        r.attribute = block->attribute;
        r.extraB = block->extraB[i];
        r.extraA = block->extraA[i];
        results[i] = kve::Evaluate(instance, &r, overrides, overrideCount);
    }
}
void kve::Clear(KVE_Instance*) {
    scripted_engine::Note("Clear()");
}
void KVE_DestroyInstance(KVE_Instance*) {
    scripted_engine::Note("KVE_DestroyInstance()");
}
