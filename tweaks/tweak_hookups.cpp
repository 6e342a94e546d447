/*
 * Decides which tweaks an interface kind can link to, lists them, and makes the hookup for a
 * chosen one. KindsCarried is the single table behind both the listing and the check in
 * MakeTweakHookup, so a tweak that is listed for a kind is also accepted for it. The id placed in
 * the list is the one MakeTweakHookup later looks up in the tweaker.
 */
#include "tweaks/tweak_hookups.h"

#include <new>

#include "model/hookup_server.h"
#include "tweaks/tweaker.h"

namespace {

struct CarriedKinds {
    // Only the first count entries mean anything; the zeros after them are filler.
    int32_t kinds[3];
    int count;
};

CarriedKinds KindsCarried(InterfaceKind kind) {
    switch (kind) {
        case InterfaceKind::Int:
            // The order matters: AppendTweakInterfaces lists all integer tweaks first, then
            // mapping, then sampling.
            return {{kValueInteger, kValueMapping, kValueSampling}, 3};
        case InterfaceKind::Float:
            return {{kValueFloat, kValueBump, 0}, 2};
        case InterfaceKind::Bool:
            return {{kValueBoolean, 0, 0}, 1};
        case InterfaceKind::String:
            return {{kValueString, 0, 0}, 1};
        case InterfaceKind::Color:
            return {{kValueColor, 0, 0}, 1};
        case InterfaceKind::Percent:
            return {{kValuePercent, 0, 0}, 1};
        // No tweak kind feeds these two, so they get an empty set: nothing is listed and no hookup
        // is made.
        case InterfaceKind::Point:
        case InterfaceKind::Vector:
            break;
    }
    return {{0, 0, 0}, 0};
}

template <class HookupClass, class TweakClass>
Hookup_DF* Make(DataFlow* consumer, HookupServer* producer, QM_Tweak* tweak) {
    // The kind is tested again here, so a case that pairs the wrong class gives null and not a bad
    // cast.
    const TweakClass* source = TweakAs<TweakClass>(tweak);
    if (source == nullptr) {
        return nullptr;
    }
    return producer->AppendHookup(new (std::nothrow)
                                      HookupClass(consumer, producer, tweak->Id(), source));
}

}  // namespace

bool InterfaceCarriesTweak(InterfaceKind kind, int32_t tweakKind) {
    const CarriedKinds carried = KindsCarried(kind);
    // Stopping at count keeps the filler zeros from matching a tweakKind of 0.
    for (int i = 0; i < carried.count; ++i) {
        if (carried.kinds[i] == tweakKind) {
            return true;
        }
    }
    return false;
}

bool AppendTweakInterfaces(const QM_Tweaker& tweaker, InterfaceKind kind, InterfaceList* list) {
    if (list == nullptr) {
        return false;
    }
    const CarriedKinds carried = KindsCarried(kind);
    for (int i = 0; i < carried.count; ++i) {
        for (QM_Tweak* tweak = tweaker.FirstOfKind(carried.kinds[i]); tweak != nullptr;
             tweak = tweaker.NextOfKind(tweak, carried.kinds[i])) {
            // A failure part way returns false but leaves the entries already added in the list. A
            // nameless tweak is listed under an empty name.
            if (!AppendInterface(list, tweak->Id(), tweak->HasName() ? tweak->Name() : "")) {
                return false;
            }
        }
    }
    return true;
}

Hookup_DF* MakeTweakHookup(const QM_Tweaker& tweaker, InterfaceKind kind, DataFlow* consumer,
                           int32_t id) {
    HookupServer* producer = tweaker.Owner();
    // Ids below the first tweak id are turned away before the tweaker is searched.
    if (id < kFirstTweakInterfaceId || consumer == nullptr || producer == nullptr) {
        return nullptr;
    }
    QM_Tweak* tweak = tweaker.FindById(id);
    // Without the kind check, asking for a Float interface with the id of an integer tweak would
    // return an integer hookup.
    if (tweak == nullptr || !InterfaceCarriesTweak(kind, tweak->Kind())) {
        return nullptr;
    }
    switch (tweak->Kind()) {
        case kValueInteger:
            return Make<Hookup_Tweak_Int, QM_Tweak_Int>(consumer, producer, tweak);
        case kValueMapping:
            return Make<Hookup_Tweak_Mapping, QM_Tweak_Mapping>(consumer, producer, tweak);
        case kValueSampling:
            return Make<Hookup_Tweak_Sampling, QM_Tweak_Sampling>(consumer, producer, tweak);
        case kValueFloat:
            return Make<Hookup_Tweak_Float, QM_Tweak_Float>(consumer, producer, tweak);
        case kValueBump:
            return Make<Hookup_Tweak_Bump, QM_Tweak_Bump>(consumer, producer, tweak);
        case kValueBoolean:
            return Make<Hookup_Tweak_Bool, QM_Tweak_Bool>(consumer, producer, tweak);
        case kValueString:
            return Make<Hookup_Tweak_String, QM_Tweak_String>(consumer, producer, tweak);
        case kValueColor:
            return Make<Hookup_Tweak_Color, QM_Tweak_Color>(consumer, producer, tweak);
        case kValuePercent:
            return Make<Hookup_Tweak_Percent, QM_Tweak_Percent>(consumer, producer, tweak);
        // The nine cases cover every kind KindsCarried can name, so a kind added there needs a
        // case here as well, or its tweaks would be listed but never hooked up.
        default:
            return nullptr;
    }
}
