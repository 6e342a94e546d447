/*
 * Implements the holders behind a node's controls, each with a value of its own and at most one
 * link to a producer's hookup. Link replaces the old hookup with a checked new one, Unlink gives
 * it back, and ForgetLink lets the hookup's side clear the pointer. While a link is set the value
 * setters do nothing, so the stored value is still there once the link goes.
 */
#include "model/dataflow.h"

#include "model/hookup_server.h"
#include "model/hookups.h"

DataFlow::~DataFlow() {
    // Without this the hookup would keep pointing at a destroyed consumer or reader.
    Unlink();
}

InterfaceList* DataFlow::ListInterfaces(HookupServer* producer, HookupServer* context) {
    return ListInterfacesOfKind(producer, kind_, context);
}

int32_t DataFlow::Link(HookupServer* producer, int32_t id, HookupServer* context) {
    // The old link goes first, so every failure below leaves the holder unlinked; a null producer
    // is simply a successful unlink.
    Unlink();
    if (producer == nullptr) {
        return 0;
    }
    Hookup_DF* hookup = MakeHookupOfKind(producer, kind_, this, id, context);
    if (hookup == nullptr) {
        return 1;
    }
    // A producer's maker must hand back a hookup of the holder's kind;
    // anything else would be read through the wrong value type.
    if (!hookup->Serves(kind_)) {
        // Only a hookup made for this holder is taken back; a shared one still serves its own
        // consumer.
        if (hookup->Consumer() == this) {
            producer->RemoveHookup(hookup);
        }
        return 1;
    }
    // A hookup made for another consumer (a shared one) must know we read
    // it, so that its going cannot leave us pointing at it.
    if (hookup->Consumer() != this && !hookup->AddReader(this)) {
        return 1;
    }
    link_ = hookup;
    return 0;
}

void DataFlow::Unlink() {
    Hookup_DF* hookup = link_;
    if (hookup == nullptr) {
        return;
    }
    // Cleared before calling out, so a nested Unlink or ForgetLink finds nothing left to do.
    link_ = nullptr;
    if (hookup->Consumer() != this) {
        hookup->RemoveReader(this);
    }
    hookup->Producer()->RemoveHookup(hookup);
}

void DataFlow::ForgetLink(Hookup_DF* hookup) {
    // A notice about a hookup already replaced must not clear the newer link.
    if (link_ == hookup) {
        link_ = nullptr;
    }
}

HookupServer* DataFlow::GetLinkServer() const {
    return link_ != nullptr ? link_->Producer() : nullptr;
}

int32_t DataFlow::GetLinkId() const {
    return link_ != nullptr ? link_->Id() : -1;
}

void DFint::SetInt(int32_t value) {
    if (link_ == nullptr) {
        value_ = value;
    }
}

void DFfloat::SetFloat(float value) {
    if (link_ == nullptr) {
        value_ = value;
    }
}

void DFbool::SetBool(bool value) {
    if (link_ == nullptr) {
        value_ = value;
    }
}

std::string DFstring::GetString() const {
    if (link_ == nullptr) {
        return value_;
    }
    // The cast relies on Link having accepted only a hookup that serves this holder's kind.
    const char* text = static_cast<Hookup_DFstring*>(link_)->GetValue();
    return text != nullptr ? std::string(text) : std::string();
}

void DFstring::SetString(const std::string& value) {
    if (link_ == nullptr) {
        value_ = value;
    }
}

void DFcolor::SetColor(const ColorRGB& value) {
    if (link_ == nullptr) {
        value_ = HeldColor(value);
    }
}

DFpercent::DFpercent(float fraction) : DataFlow(InterfaceKind::Percent) {
    value_ = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    UpdateFraction();
}

void DFpercent::SetPercent(float fraction) {
    if (link_ != nullptr) {
        return;
    }
    if (fraction < 0.0f) {
        value_ = minimum_;
    } else if (fraction > 1.0f) {
        value_ = maximum_;
    } else {
        // With a range of 20 to 60, 0.25 stores 30, and UpdateFraction gets 0.25 back from (30 -
        // 20) / 40.
        value_ = minimum_ + (maximum_ - minimum_) * fraction;
    }
    UpdateFraction();
}

// The value stays and the fraction moves: 30 reads as 0.25 in 20 to 60 but as 0.3 in 0 to 100. Set
// the range before calling SetPercent if the fraction is to hold.
void DFpercent::SetRange(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    UpdateFraction();
}

void DFpercent::UpdateFraction() {
    const float span = maximum_ - minimum_;
    // An empty range has no fractions; it reads as its lower end.
    fraction_ = span != 0.0f ? (value_ - minimum_) / span : 0.0f;
}

void DFpoint::SetPoint(const Vec3& value) {
    if (link_ == nullptr) {
        value_ = value;
    }
}

void DFvec3::SetVector(const Vec3& value) {
    if (link_ == nullptr) {
        value_ = value;
    }
}
