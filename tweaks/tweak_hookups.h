#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "model/hookups.h"
#include "model/interface_description.h"
#include "tweaks/tweak_classes.h"

class DataFlow;
class HookupServer;
class QM_Tweaker;

// Hookups that read a tweak's current value on every read, so a holder sees
// a changed tweak at once without relinking. The producer is the tweaker's
// owner (the document), which keeps them in its hookup list; the tweaker
// removes them there before it deletes their tweak.
template <typename Base, typename Tweak>
class Hookup_TweakValue : public Base {
  public:
    using Value = decltype(std::declval<Base&>().GetValue());

    Hookup_TweakValue(DataFlow* consumer, HookupServer* producer, int32_t id, const Tweak* source)
        : Base(consumer, producer, id), source_(source) {}

    Value GetValue() override {
        if constexpr (std::is_same_v<Tweak, QM_Tweak_String>) {
            return source_->Text();
        } else if constexpr (std::is_pointer_v<Value>) {
            return &source_->Value();
        } else {
            return source_->Value();
        }
    }

  protected:
    const Tweak* Source() const { return source_; }

  private:
    const Tweak* const source_;
};

using Hookup_Tweak_Int = Hookup_TweakValue<Hookup_DFint, QM_Tweak_Int>;
using Hookup_Tweak_Mapping = Hookup_TweakValue<Hookup_DFint, QM_Tweak_Mapping>;
using Hookup_Tweak_Sampling = Hookup_TweakValue<Hookup_DFint, QM_Tweak_Sampling>;
using Hookup_Tweak_Float = Hookup_TweakValue<Hookup_DFfloat, QM_Tweak_Float>;
using Hookup_Tweak_Bump = Hookup_TweakValue<Hookup_DFfloat, QM_Tweak_Bump>;
using Hookup_Tweak_Bool = Hookup_TweakValue<Hookup_DFbool, QM_Tweak_Bool>;
using Hookup_Tweak_String = Hookup_TweakValue<Hookup_DFstring, QM_Tweak_String>;
// A colour tweak answers a plug-in's read with the 0 to 1 form it holds.
class Hookup_Tweak_Color : public Hookup_TweakValue<Hookup_Color, QM_Tweak_Color> {
  public:
    using Hookup_TweakValue::Hookup_TweakValue;
    ColorRGB GetUnitValue() override { return Source()->UnitValue(); }
};
using Hookup_Tweak_Percent = Hookup_TweakValue<Hookup_Percent, QM_Tweak_Percent>;

// True when the interface kind carries tweaks of that value kind: integer
// carries integer, mapping and sampling tweaks; float carries float and bump
// tweaks; boolean, string, colour and percent carry their own kind; point
// and vector carry none.
bool InterfaceCarriesTweak(InterfaceKind kind, int32_t tweakKind);

// Appends one record (the tweak's id and name; the empty name for a tweak
// without one) per tweak that the interface kind carries: grouped by tweak
// kind in the order above, each group in the tweaker's order. False when a
// record could not be added.
bool AppendTweakInterfaces(const QM_Tweaker& tweaker, InterfaceKind kind, InterfaceList* list);

// Makes the hookup of that kind to the tweak with that id, kept by the
// tweaker's owner. None for an id below 100, a missing tweak, a tweak kind
// that the interface kind does not carry, no consumer, no owner or no
// memory. (A hookup without a consumer could not be removed with its tweak.)
Hookup_DF* MakeTweakHookup(const QM_Tweaker& tweaker, InterfaceKind kind, DataFlow* consumer,
                           int32_t id);
