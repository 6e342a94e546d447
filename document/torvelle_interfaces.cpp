// The document's interfaces: the built-in per-sample values (read from the
// consuming node's sample), the triggers and the tweaks, listed and hooked
// up per kind.

#include <memory>
#include <new>

#include "document/torvelle.h"
#include "document/torvelle_hookups.h"
#include "fileformat/number_text.h"
#include "model/hookups.h"
#include "model/interface_description.h"
#include "tweaks/tweak_hookups.h"

namespace {

// The two fixed background colours; nothing changes them.
const ColorRGB kBackgroundA{50.0f, 50.0f, 50.0f};
const ColorRGB kBackgroundB{100.0f, 100.0f, 100.0f};

// Ids are numbered per interface kind, so the same value recurs: 0 is XGrids among the ints and
// Current_Frame among the floats. An id means something only together with its kind. Where a kind
// also makes tweak hookups, its built-in ids must stay below kFirstTweakInterfaceId, because that
// range is tested first.
enum : int32_t {
    kXGridsId = 0,
    kYGridsId = 1,
    kCurrentFrameId = 0,
    kSampleSizeId = 1,
    kBackgroundAId = 0,
    kBackgroundBId = 1,
    kWorldPointId = 0,
    kCameraPointId = 1,
    kIncidentVectorId = 0,
};

// One row of a kind's fixed entries. A null name marks a filler row that ListOf skips.
struct BuiltIn {
    int32_t id;
    const char* name;
};

// "Trigger_0" to "Trigger_31": interface records point at their names, so
// they live as long as the process.
const char* TriggerName(int32_t index) {
    struct Names {
        // Twelve characters hold the longest name: "Trigger_31" is 10 characters plus the
        // terminator, 11 in all.
        char text[Torvelle::kTriggerCount][12];
        Names() {
            for (int32_t i = 0; i < Torvelle::kTriggerCount; ++i) {
                FormatText(text[i], sizeof text[i], "Trigger_%d", static_cast<int>(i));
            }
        }
    };
    // Filled once, on the first call, and never changed afterwards, so the returned pointers stay
    // valid. The index is not checked; callers keep it within 0 to kTriggerCount - 1.
    static const Names kNames;
    return kNames.text[index];
}

// The built-in entries, then the tweaks that the kind carries. None when
// the list could not be made.
template <size_t N>
InterfaceList* ListOf(const BuiltIn (&builtIns)[N], const QM_Tweaker& tweaker, InterfaceKind kind) {
    // The list is owned here until it is complete, so each early return frees a half-filled one.
    std::unique_ptr<InterfaceList> list(new (std::nothrow) InterfaceList);
    if (list == nullptr) {
        return nullptr;
    }
    for (const BuiltIn& entry : builtIns) {
        if (entry.name != nullptr && !AppendInterface(list.get(), entry.id, entry.name)) {
            return nullptr;
        }
    }
    if (!AppendTweakInterfaces(tweaker, kind, list.get())) {
        return nullptr;
    }
    list->Rewind();
    // Ownership passes to the caller.
    return list.release();
}

// For values that live in the document or in a constant rather than in a sample. The hookup is
// given the address of the value, so source must point at something lasting, not at a local.
template <class HookupType, class Field>
Hookup_DF* MakeGeneric(HookupServer* producer, DataFlow* consumer, int32_t id,
                       const Field* source) {
    if (consumer == nullptr) {
        return nullptr;
    }
    return producer->AppendHookup(new (std::nothrow) HookupType(consumer, producer, id, source));
}

// A hookup that reads the consumer's sample, kept in the document's list
// once it could be tied to that sample.
template <class HookupType, class... Rest>
Hookup_DF* MakeSampled(Torvelle* document, DataFlow* consumer, int32_t id, HookupServer* context,
                       Rest... rest) {
    if (consumer == nullptr) {
        return nullptr;
    }
    // Without a texture input in the context, the source is null: the hookup is still made, and
    // its GetValue falls back to UnsampledRecord().
    auto* hookup = new (std::nothrow)
        HookupType(consumer, document, id, ConsumerTextureInput(context), rest...);
    if (hookup == nullptr) {
        return nullptr;
    }
    // Tested before the hookup joins the document's list, while this function is still its sole
    // owner and can delete it. A hookup without a source counts as attached, so only a failed tie
    // ends here.
    if (!hookup->Attached()) {
        delete hookup;
        return nullptr;
    }
    return document->AppendHookup(hookup);
}

using Hookup_SampleFloat = Hookup_Sample_Torvelle<Hookup_DFfloat, float>;
using Hookup_SamplePercent = Hookup_Sample_Torvelle<Hookup_Percent, float>;
using Hookup_SampleVec3 = Hookup_Sample_Torvelle<Hookup_Vec3, Vec3>;

}  // namespace

// One shared record for the whole process. It must not be a temporary, since
// Hookup_Sample_Torvelle returns the address of a field inside it when its value type is a
// pointer.
const SampleRecord& UnsampledRecord() {
    static const SampleRecord kRecord;
    return kRecord;
}

Hookup_Trigger_Torvelle::Hookup_Trigger_Torvelle(DataFlow* consumer, Torvelle* producer, int32_t id,
                                                 Hookup_TexInp* source)
    : Hookup_Percent(consumer, producer, id),
      document_(producer),
      wanted_(source != nullptr),
      link_(this, source) {}

float Hookup_Trigger_Torvelle::GetValue() {
    // The bank is asked for at each evaluation and not kept, so a hookup made while there is none
    // starts to answer once the document has one.
    const QM_TriggerBank* bank = document_->TriggerBank();
    if (bank == nullptr) {
        return 0.0f;
    }
    const SampleRecord* sample = link_.Sample();
    // Id() doubles as the trigger's index, as MakeHookup_Percent creates this class only for ids 0
    // to kTriggerCount - 1. Both branches are references, so no record is copied.
    return bank->TriggerValue(Id(), (sample != nullptr ? *sample : UnsampledRecord()).frame);
}

InterfaceList* Torvelle::ListInterfaces_Int(HookupServer*) {
    const BuiltIn builtIns[] = {{kXGridsId, "XGrids"}, {kYGridsId, "YGrids"}};
    return ListOf(builtIns, tweaker_, InterfaceKind::Int);
}

// Ids must agree with those in ListInterfaces_Int, since an id picked from that list comes back
// here; the other kinds pair up the same way.
Hookup_DF* Torvelle::MakeHookup_Int(DataFlow* consumer, int32_t id, HookupServer*) {
    if (id >= kFirstTweakInterfaceId) {
        return MakeTweakHookup(tweaker_, InterfaceKind::Int, consumer, id);
    }
    switch (id) {
        case kXGridsId:
            return MakeGeneric<Hookup_Generic_Int>(this, consumer, id, &gridCountX_);
        case kYGridsId:
            return MakeGeneric<Hookup_Generic_Int>(this, consumer, id, &gridCountY_);
        default:
            return nullptr;
    }
}

InterfaceList* Torvelle::ListInterfaces_Float(HookupServer*) {
    const BuiltIn builtIns[] = {{kCurrentFrameId, "Current_Frame"}, {kSampleSizeId, "Sample_Size"}};
    return ListOf(builtIns, tweaker_, InterfaceKind::Float);
}

// Both built-ins differ per consumer, so the context is needed to find whose sample to read; the
// grid counts above do without it.
Hookup_DF* Torvelle::MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id >= kFirstTweakInterfaceId) {
        return MakeTweakHookup(tweaker_, InterfaceKind::Float, consumer, id);
    }
    switch (id) {
        case kCurrentFrameId:
            return MakeSampled<Hookup_SampleFloat>(this, consumer, id, context,
                                                   &SampleRecord::frame);
        case kSampleSizeId:
            return MakeSampled<Hookup_SampleFloat>(this, consumer, id, context,
                                                   &SampleRecord::sampleSize);
        default:
            return nullptr;
    }
}

InterfaceList* Torvelle::ListInterfaces_Bool(HookupServer*) {
    // An array needs at least one element, so a kind without built-ins passes a single filler row.
    const BuiltIn builtIns[] = {{0, nullptr}};
    return ListOf(builtIns, tweaker_, InterfaceKind::Bool);
}

Hookup_DF* Torvelle::MakeHookup_Bool(DataFlow* consumer, int32_t id, HookupServer*) {
    // There are no built-ins to tell apart, so the id goes straight to the tweaks, without the
    // range test.
    return MakeTweakHookup(tweaker_, InterfaceKind::Bool, consumer, id);
}

InterfaceList* Torvelle::ListInterfaces_String(HookupServer*) {
    const BuiltIn builtIns[] = {{0, nullptr}};
    return ListOf(builtIns, tweaker_, InterfaceKind::String);
}

Hookup_DF* Torvelle::MakeHookup_String(DataFlow* consumer, int32_t id, HookupServer*) {
    return MakeTweakHookup(tweaker_, InterfaceKind::String, consumer, id);
}

InterfaceList* Torvelle::ListInterfaces_Color(HookupServer*) {
    const BuiltIn builtIns[] = {{kBackgroundAId, "Background_A"}, {kBackgroundBId, "Background_B"}};
    return ListOf(builtIns, tweaker_, InterfaceKind::Color);
}

Hookup_DF* Torvelle::MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer*) {
    if (id >= kFirstTweakInterfaceId) {
        return MakeTweakHookup(tweaker_, InterfaceKind::Color, consumer, id);
    }
    switch (id) {
        case kBackgroundAId:
            // The colours are constants at namespace scope, so their addresses outlast every
            // hookup.
            return MakeGeneric<Hookup_Generic_Color>(this, consumer, id, &kBackgroundA);
        case kBackgroundBId:
            return MakeGeneric<Hookup_Generic_Color>(this, consumer, id, &kBackgroundB);
        default:
            return nullptr;
    }
}

InterfaceList* Torvelle::ListInterfaces_Percent(HookupServer*) {
    // One row per trigger plus a last one for the camera distance. The array may be local because
    // the names it points at are static.
    BuiltIn builtIns[kTriggerCount + 1];
    for (int32_t i = 0; i < kTriggerCount; ++i) {
        builtIns[i] = BuiltIn{i, TriggerName(i)};
    }
    // This id must lie outside 0 to kTriggerCount - 1, or MakeHookup_Percent would take it for a
    // trigger.
    builtIns[kTriggerCount] = BuiltIn{kCameraDistanceId, "Camera_Distance_P"};
    return ListOf(builtIns, tweaker_, InterfaceKind::Percent);
}

Hookup_DF* Torvelle::MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id >= kFirstTweakInterfaceId) {
        return MakeTweakHookup(tweaker_, InterfaceKind::Percent, consumer, id);
    }
    // The lower bound also keeps a negative id from reaching the shift below.
    if (id >= 0 && id < kTriggerCount) {
        // Each consumer has its own: the frame is its sample's.
        Hookup_DF* hookup = MakeSampled<Hookup_Trigger_Torvelle>(this, consumer, id, context);
        if (hookup != nullptr) {
            // Records that the trigger has been hooked up, and only after success: id 5 sets bit
            // 5, value 32. The one is unsigned so that id 31 can use the top bit. Further
            // consumers of the same trigger leave the mask as it is.
            triggerMask_ |= uint32_t{1} << id;
        }
        return hookup;
    }
    if (id == kCameraDistanceId) {
        return MakeSampled<Hookup_SamplePercent>(this, consumer, id, context,
                                                 &SampleRecord::cameraDistance);
    }
    return nullptr;
}

InterfaceList* Torvelle::ListInterfaces_Point(HookupServer*) {
    const BuiltIn builtIns[] = {{kWorldPointId, "World_Point"}, {kCameraPointId, "Camera_Point"}};
    return ListOf(builtIns, tweaker_, InterfaceKind::Point);
}

// Both points are members of the document, shared by all consumers, so no sample is looked up.
Hookup_DF* Torvelle::MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer*) {
    switch (id) {
        case kWorldPointId:
            return MakeGeneric<Hookup_Generic_Point>(this, consumer, id, &worldPoint_);
        case kCameraPointId:
            return MakeGeneric<Hookup_Generic_Point>(this, consumer, id, &cameraPoint_);
        default:
            return nullptr;
    }
}

InterfaceList* Torvelle::ListInterfaces_Vector(HookupServer*) {
    const BuiltIn builtIns[] = {{kIncidentVectorId, "Incident_Vec"}};
    return ListOf(builtIns, tweaker_, InterfaceKind::Vector);
}

Hookup_DF* Torvelle::MakeHookup_Vector(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id != kIncidentVectorId) {
        return nullptr;
    }
    // Unlike the points, the incident vector belongs to the consumer's sample and is reached
    // through the context.
    return MakeSampled<Hookup_SampleVec3>(this, consumer, id, context, &SampleRecord::incident);
}
