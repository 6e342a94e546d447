#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "model/value_kind.h"
#include "values/color_rgb.h"

// A node kind as data: the outputs it serves and the controls it holds, in
// the order of its file block. The jobs that walk a node's controls (reading
// and writing its lines, describing them) read this instead of naming each
// control, so a control is added by one row.

// One output other nodes link to: its interface kind, its id within that
// kind and the name links in files are stored by.
struct OutputSpec {
    InterfaceKind kind;
    int32_t id;
    const char* name;
};

// A control's value when a node is made: the colour of a colour control,
// the number of every other kind.
struct ControlDefault {
    float number = 0.0f;
    ColorRGB color{};
};

// One control. A linkable one lives in a holder (ZephNode::Holder), a plain
// one in a value of its kind's plain type (ZephNode::PlainValue).
struct ControlSpec {
    // Its name in descriptions and its keyword in files.
    const char* name;
    ValueKind kind;
    bool linkable;
    ControlDefault value;
    // Equal minimum and maximum: the kind's default range.
    float minimum = 0.0f;
    float maximum = 0.0f;
    // What a control description carries beside: its place in the layout
    // (-1 none), the description flag and the flag bits.
    int32_t layoutId = -1;
    bool descriptionFlag = false;
    uint32_t flags = 0;
};

struct NodeSchema {
    // The name a control description of the node carries.
    const char* name;
    std::span<const OutputSpec> outputs;
    std::span<const ControlSpec> controls;
    // The rows of the linkable controls in the order their producers are
    // listed, copied and relinked; empty: every linkable row in row order.
    std::span<const int32_t> inputOrder = {};

    // Calls visit(row) for every linkable row in the input order, until one
    // answers false; false then.
    template <class Visit>
    bool ForEachInput(Visit visit) const {
        if (!inputOrder.empty()) {
            for (const int32_t row : inputOrder) {
                if (!visit(row)) {
                    return false;
                }
            }
            return true;
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            if (controls[i].linkable && !visit(static_cast<int32_t>(i))) {
                return false;
            }
        }
        return true;
    }

    // The index of the control of that keyword, or -1.
    int32_t FindControl(std::string_view keyword) const {
        for (size_t i = 0; i < controls.size(); ++i) {
            if (keyword == controls[i].name) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
};
