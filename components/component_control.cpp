/*
 * Sets up the storage behind a plug-in control and the raw handle given out for it. The kind and
 * the linkable flag pick between the node's spline, a DataFlow holder and one member of a plain
 * value. The control keeps ownership of a holder or plain value, while the handle is only a
 * borrowed pointer into it.
 */
#include "components/component_control.h"

#include <new>

#include "model/interface_description.h"

namespace {

// Several kinds share a holder type, so the kind can't be recovered from the holder: integer,
// sampling and mapping all give a DFint.
std::unique_ptr<DataFlow> MakeHolder(int32_t kind) {
    switch (kind) {
        case kValueInteger:
        case kValueSampling:
        case kValueMapping:
            return std::make_unique<DFint>();
        case kValueFloat:
        case kValueBump:
            return std::make_unique<DFfloat>();
        case kValueBoolean:
            return std::make_unique<DFbool>();
        case kValueColor:
            return std::make_unique<DFcolor>();
        case kValuePercent:
            return std::make_unique<DFpercent>();
        case kValueString:
            return std::make_unique<DFstring>();
        default:
            return nullptr;
    }
}

void* PlainMember(PlainControlValue* value, int32_t kind) {
    switch (kind) {
        case kValueInteger:
        case kValueSampling:
        case kValueMapping:
            return &value->integer;
        case kValueFloat:
        case kValueBump:
        case kValuePercent:
            return &value->number;
        case kValueBoolean:
            return &value->truth;
        case kValueColor:
            return &value->color;
        case kValueString:
            return &value->text;
        default:
            return nullptr;
    }
}

}  // namespace

// Reads kind and linkable, so both must be set before the call. The spline case comes first and
// ignores linkable; a null spline makes it fail.
bool MakeControlStorage(ComponentControl* control, void* spline) {
    if (control->kind == kValueSpline) {
        control->handle = spline;
        return spline != nullptr;
    }
    if (control->linkable) {
        control->holder = MakeHolder(control->kind);
        control->handle = control->holder.get();
        return control->holder != nullptr;
    }
    auto plain = std::make_unique<PlainControlValue>();
    void* member = PlainMember(plain.get(), control->kind);
    if (member == nullptr) {
        return false;
    }
    // Moving the unique_ptr leaves the value at its heap address, so the member pointer taken
    // above stays valid as the handle.
    control->plain = std::move(plain);
    control->handle = member;
    return true;
}
