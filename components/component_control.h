#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/dataflow.h"
#include "values/held_color.h"

// Plain storage of a control that cannot be linked. Only the member of the
// control's kind is used; the control handle points at that member.
struct PlainControlValue {
    int32_t integer = 0;  // integer, sampling, mapping
    float number = 0.0f;  // float, bump, percent (a fraction)
    uint8_t truth = 0;    // boolean
    HeldColor color;      // both scales: the plug-in reads the 0 to 1 form
    std::string text;
};

// One control that a plug-in attached to its node, with the storage that
// the node owns for it. Handle() is what the plug-in receives.
struct ComponentControl {
    std::string name;  // blanks turned into "_"
    int32_t kind = 0;  // a value kind (kValueInteger ... kValueSpline)
    int32_t layoutId = -1;
    bool linkable = false;
    bool fixedKind = true;
    bool descriptionFlag = false;
    bool enabled = true;
    float minimum = 0.0f;
    float maximum = 0.0f;
    uint32_t flags = 0;
    std::vector<std::string> convertNames;

    // Storage: a holder for a linkable control, a plain value otherwise; a
    // spline control uses the node's spline, which the node owns.
    std::unique_ptr<DataFlow> holder;
    std::unique_ptr<PlainControlValue> plain;
    void* handle = nullptr;

    // A control whose flags have this bit is not written to files.
    static constexpr uint32_t kNotWritten = 128u;
};

// Makes the storage of kind for a new control and sets its handle. False for
// a kind that has no storage; a spline control gets spline as its handle.
bool MakeControlStorage(ComponentControl* control, void* spline);

// The holder behind a linkable control's handle. Handles of holders are made
// from the DataFlow base, so this is the exact inverse.
inline DataFlow* HolderOfHandle(void* handle) {
    return static_cast<DataFlow*>(handle);
}
