/*
 * Answers questions about the loaded texture and its tweaks, sets tweak values and evaluates
 * single samples. Queries and evaluations lock one clone, work on it and release it, most queries
 * through AskClone, so several threads can each work on a clone of their own. Setting a tweak
 * instead locks the whole cache, because the value has to reach the existing clones and the copy
 * that later clones are made from. Names serve to walk the tweaks and find an index; values are
 * then read and set by that index.
 */
#include <algorithm>
#include <string>

#include "components/component_abi.h"
#include "engine/global_lock.h"
#include "engine/kve_instance.h"
#include "engine/kve_log.h"
#include "engine/sample_evaluation.h"
#include "engine/tweak_input.h"
#include "engine/tweak_refresh.h"
#include "model/interface_description.h"
#include "model/qm_texture.h"
#include "shader/basic_shader.h"
#include "tweaks/tweak_classes.h"

using namespace kve_detail;

namespace {

// The tweak of the held clone at index, or none.
QM_Tweak* TweakAt(const LockedTextureNode& node, int32_t index) {
    return node.clone != nullptr ? node.clone->Tweaker().AtIndex(index) : nullptr;
}

// A null name finds nothing, so callers may pass on a name they were given without testing it
// first.
QM_Tweak* TweakNamed(const LockedTextureNode& node, const char* name) {
    return node.clone != nullptr && name != nullptr ? node.clone->Tweaker().FindByName(name)
                                                    : nullptr;
}

// Under all locks: the value into every clone up to the first slot without
// one, the nodes that read the tweak told, then the master copy refreshed
// so that clones made later carry the value too.
// A 32-bit word is read as the tweak's value: a colour setter would read
// twelve bytes of it and a text setter would run past it, so those kinds
// take no word.
bool TakesWord(int32_t kind) {
    return kind != kValueColor && kind != kValueString;
}

// From LockAll to UnlockAll there is no return: a refusal is kept in refused, ends the loop
// through its condition, and is reported at the end.
void SetTweakEverywhere(KVE_Instance* instance, const char* source, int32_t index,
                        const void* value, bool word) {
    // A null value, such as a null rgb from Tweak_Set_Color, ends the call without a message and
    // before any lock.
    if (!HaveInstance(instance, source) || value == nullptr) {
        return;
    }
    instance->cache.LockAll();
    const char* refused = nullptr;
    for (int32_t slot = 0; slot < instance->slotCount && refused == nullptr; ++slot) {
        Torvelle* clone = instance->cache.GetSlot(slot).clone;
        if (clone == nullptr) {
            // Clones fill the slots from 0 without gaps, so the first empty one ends the work:
            // with 5 slots and clones in 0 to 2, the loop sets three clones and stops at slot 3.
            break;
        }
        QM_Tweak* tweak = clone->Tweaker().AtIndex(index);
        if (tweak == nullptr) {
            // An index without a tweak changes nothing and is not reported.
            continue;
        }
        // One word is not read as a colour's three floats: the kind is
        // judged before the value is looked at.
        if (word && !TakesWord(tweak->Kind())) {
            refused = "A colour or text tweak cannot be set from one value";
            continue;
        }
        // Judged by the tweak's own kind before the setter runs. A value that is not finite is
        // refused at the first clone, when none has been changed yet, so the clones cannot end up
        // with different values.
        const TweakInput input(tweak->Kind(), value);
        if (!input.Accepted()) {
            // Every clone has the same tweaks: the first refuses for all.
            refused = kNonFiniteTweakMessage;
        } else {
            RunTweakSetter(tweak->Kind(), tweak, input.Value());
            // After the setter, so that the nodes told about the tweak find the new value in it.
            RefreshTweakInputs(clone, tweak);
        }
    }
    // Skipped after a refusal, when no clone has changed. Done before UnlockAll, so that no clone
    // can be made from the old copy in between.
    if (refused == nullptr) {
        instance->cache.RefreshCopyBuffer();
    }
    instance->cache.UnlockAll();
    // Reported after the locks are gone, as the callback is the caller's code: one that asked this
    // instance something would otherwise wait for a slot this thread holds.
    if (refused != nullptr) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, source, refused);
    }
}

}  // namespace

KVE_Bool kve::IsLinked(KVE_Instance* instance, int32_t attribute) {
    LockedTextureNode node;
    if (!TakeClone(instance, "KVE_Instance::IsLinked()", "Unable to lock a texture node", &node)) {
        return 0;
    }
    KVE_Bool linked = 0;
    // The cast of a null root gives null, so the test stops before it calls Source() and an empty
    // texture falls to the else branch. Both conditions are needed: the node must be of the shader
    // class and come from the shader source.
    if (auto* shader = dynamic_cast<Tc_BasicShader*>(node.root);
        shader != nullptr && node.root->Source() == kSourceShader) {
        if (attribute < 0 || attribute >= kSurfaceAttributeCount) {
            // Reported with the slot still held; the code runs on to the Release below, so there
            // must be no early return here.
            KVE_ReportDirect(instance, QM_SEVERITY_ERROR, "KVE_Instance::IsConstant/IsLinked()",
                             "Invalid surface attribute specified");
        } else {
            linked = shader->IsAttributeLinked(attribute, false) ? 1 : 0;
        }
    } else {
        // Without a shader root there are no separate attributes to ask about, so having a root at
        // all is the answer.
        linked = node.root != nullptr ? 1 : 0;
    }
    instance->cache.Release(node);
    return linked;
}

KVE_Bool kve::IsBumpLinked(KVE_Instance* instance) {
    return AskClone<KVE_Bool>(
        instance, "KVE_Instance::IsBumpLinked()", 0, [](const LockedTextureNode& node) {
            // The cast also guards against a null root, which must be ruled out before Source() is
            // called on it.
            if (dynamic_cast<Tc_BasicShader*>(node.root) == nullptr ||
                node.root->Source() != kSourceShader) {
                return KVE_Bool{0};
            }
            // Looks at the nodes of the whole clone, not just the root: a root without a bump link
            // still gives 1 when a shader further down has one. The first link found ends the
            // search.
            for (const NodeEntry& entry : node.clone->Nodes()) {
                auto* shader = dynamic_cast<Tc_BasicShader*>(entry.node);
                if (shader != nullptr && shader->IsAttributeLinked(KVE_ATTR_BUMP, false)) {
                    return KVE_Bool{1};
                }
            }
            return KVE_Bool{0};
        });
}

int32_t kve::Tweak_Num(KVE_Instance* instance) {
    return AskClone<int32_t>(
        instance, "KVE_Instance::Tweak_Num()", 0,
        [](const LockedTextureNode& node) { return node.clone->Tweaker().Count(); });
}

// The answer is the tweak's own text, which lives as long as the tweak: until
// the texture is loaded anew, converted or cleared. Callers use it during
// set-up only.
const char* kve::Tweak_First(KVE_Instance* instance) {
    return AskClone<const char*>(instance, "KVE_Instance::Tweak_First()", nullptr,
                                 [](const LockedTextureNode& node) -> const char* {
                                     // A texture without tweaks has no first one, which gives the
                                     // same null as an instance with nothing loaded.
                                     QM_Tweak* first = node.clone->Tweaker().First();
                                     return first != nullptr ? first->Name() : nullptr;
                                 });
}

// Finds the tweak by name anew in whichever clone this call gets, so a walk keeps no state and no
// lock between calls. With tweaks "a" and "b", Tweak_First gives "a", then "a" gives "b" and "b"
// gives null.
const char* kve::Tweak_Next(KVE_Instance* instance, const char* name) {
    return AskClone<const char*>(
        instance, "KVE_Instance::Tweak_Next()", nullptr,
        [name](const LockedTextureNode& node) -> const char* {
            QM_Tweak* tweak = TweakNamed(node, name);
            QM_Tweak* next = tweak != nullptr ? node.clone->Tweaker().Next(tweak) : nullptr;
            return next != nullptr ? next->Name() : nullptr;
        });
}

int32_t kve::Tweak_AccessTag(KVE_Instance* instance, const char* name) {
    return AskClone<int32_t>(instance, "KVE_Instance::Tweak_AccessTag()", -1,
                             [name](const LockedTextureNode& node) {
                                 // The index found in one clone serves for all, since every clone
                                 // has the same tweaks in the same order.
                                 return name != nullptr ? node.clone->Tweaker().IndexOf(name) : -1;
                             });
}

int32_t kve::Tweak_Type(KVE_Instance* instance, const char* name) {
    return AskClone<int32_t>(instance, "KVE_Instance::Tweak_Type()", KVE_TWEAK_NONE,
                             [name](const LockedTextureNode& node) {
                                 QM_Tweak* tweak = TweakNamed(node, name);
                                 // The model's own kind is translated to a KVE_TWEAK code, so the
                                 // numbers callers see do not depend on the model's numbering.
                                 return tweak != nullptr ? TweakTypeCode(tweak->Kind())
                                                         : KVE_TWEAK_NONE;
                             });
}

KVE_Bool kve::Tweak_Exists(KVE_Instance* instance, const char* name) {
    return AskClone<KVE_Bool>(instance, "KVE_Instance::Tweak_Exists()", 0,
                              [name](const LockedTextureNode& node) -> KVE_Bool {
                                  return TweakNamed(node, name) != nullptr ? 1 : 0;
                              });
}

// Tries the three kinds that hold a float one after another. Nothing is converted: an integer
// tweak matches none of them and reads as 0.0, just like a missing one.
float kve::Tweak_Get_Float(KVE_Instance* instance, int32_t index) {
    return AskClone<float>(instance, "KVE_Instance::Tweak_Get_Float()", 0.0f,
                           [index](const LockedTextureNode& node) {
                               QM_Tweak* tweak = TweakAt(node, index);
                               if (auto* t = TweakAs<QM_Tweak_Float>(tweak)) {
                                   return t->Value();
                               }
                               if (auto* t = TweakAs<QM_Tweak_Percent>(tweak)) {
                                   return t->Value();
                               }
                               if (auto* t = TweakAs<QM_Tweak_Bump>(tweak)) {
                                   return t->Value();
                               }
                               return 0.0f;
                           });
}

// The counterpart of Tweak_Get_Float for the kinds with a whole number; a float tweak is not
// rounded but answers 0.
int32_t kve::Tweak_Get_Int(KVE_Instance* instance, int32_t index) {
    return AskClone<int32_t>(instance, "KVE_Instance::Tweak_Get_Int()", 0,
                             [index](const LockedTextureNode& node) {
                                 QM_Tweak* tweak = TweakAt(node, index);
                                 if (auto* t = TweakAs<QM_Tweak_Int>(tweak)) {
                                     return t->Value();
                                 }
                                 if (auto* t = TweakAs<QM_Tweak_Sampling>(tweak)) {
                                     return t->Value();
                                 }
                                 if (auto* t = TweakAs<QM_Tweak_Mapping>(tweak)) {
                                     return t->Value();
                                 }
                                 return 0;
                             });
}

void kve::Tweak_Get_Color(KVE_Instance* instance, int32_t index, float rgb[3]) {
    // Starts as black and is filled inside the query through a reference, as AskClone's own answer
    // is not used here. A missing clone, an unknown index or a tweak of another kind therefore
    // leaves 0, 0, 0.
    float value[3] = {0.0f, 0.0f, 0.0f};
    AskClone<int>(instance, "KVE_Instance::Tweak_Get_Color()", 0,
                  [index, &value](const LockedTextureNode& node) {
                      if (auto* t = TweakAs<QM_Tweak_Color>(TweakAt(node, index))) {
                          const ColorRGB& unit = t->UnitValue();
                          value[0] = unit.red;
                          value[1] = unit.green;
                          value[2] = unit.blue;
                      }
                      return 0;
                  });
    // Written once the slot is back. A null rgb is skipped here, after the query has run.
    if (rgb != nullptr) {
        rgb[0] = value[0];
        rgb[1] = value[1];
        rgb[2] = value[2];
    }
}

void kve::Tweak_Set(KVE_Instance* instance, int32_t index, uint32_t value) {
    // Passes the address of the 32 bits, which the setter reads as the tweak's kind demands: 1.0
    // for a float tweak arrives as 0x3F800000. The true marks a single word, so that colour and
    // text tweaks are refused.
    SetTweakEverywhere(instance, "KVE_Instance::Tweak_Set()", index, &value, true);
}

void kve::Tweak_Set_Color(KVE_Instance* instance, int32_t index, const float rgb[3]) {
    // The false says that value points to more than one word: rgb must hold the three floats a
    // colour setter reads.
    SetTweakEverywhere(instance, "KVE_Instance::Tweak_Set_Color()", index, rgb, false);
}

EvalResult kve::Evaluate(KVE_Instance* instance, const EvalRequest* request,
                         const TweakOverride* overrides, int32_t overrideCount) {
    static constexpr const char* kSource = "KVE_Instance::Evaluate()";
    if (!HaveInstance(instance, kSource)) {
        return kFailedEvaluation;
    }
    if (request == nullptr) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, kSource, "NULL evaluation request");
        return kFailedEvaluation;
    }
    // Checked before any lock so that the adapter table is never indexed out
    // of range.
    if (request->attribute < 0 || request->attribute >= kSurfaceAttributeCount) {
        KVE_ReportDirect(instance, QM_SEVERITY_ERROR, kSource,
                         "Invalid surface attribute specified");
        return kFailedEvaluation;
    }
    LockedTextureNode node;
    if (!TakeClone(instance, kSource, kNoLockedNode, &node)) {
        return kFailedEvaluation;
    }
    // The record belongs to the held slot, so threads evaluating at the same time do not write
    // over each other's samples. It is filled completely before the adapter reads it.
    // EvaluateBlock fills the same fields in WriteSample, and a field added in one place is needed
    // in the other for the two to agree.
    SampleRecord& record = *node.record;
    record.point = {request->point[0], request->point[1], request->point[2]};
    record.normal = {request->normal[0], request->normal[1], request->normal[2]};
    record.extraA = request->extraA;
    record.extraB = request->extraB;
    record.frame = request->frame;
    record.sampleSize = request->sampleSize;
    record.incident = {request->incident[0], request->incident[1], request->incident[2]};
    record.cameraDistance = request->cameraDistance;
    Torvelle& clone = *node.clone;
    EvalResult result = kFailedEvaluation;
    try {
        // Applied once the slot is held and before the adapter runs, so the sample sees the new
        // values and other threads' clones do not.
        ApplyOverrides(clone, overrides, overrideCount);
        // Chosen from the root of the clone in hand, not from the instance's stored table, so
        // table and tree belong together.
        const EvaluationAdapterTable& table = AdapterTableFor(node.root);
        if (!RunAdapter(table, request->attribute, &result, node.root, node.record,
                        request->sampleSize, request->bumpScale)) {
            // An adapter that gives up may already have written part of the result, so the failure
            // value is put back whole.
            result = kFailedEvaluation;
        }
    } catch (...) {
        // A string override that could not be stored: the sample fails.
        result = kFailedEvaluation;
    }
    // Reached after an exception too, as the catch above only sets the result. The result is a
    // local copy and does not depend on the slot.
    instance->cache.Release(node);
    return result;
}
