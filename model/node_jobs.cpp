/*
 * Walks a node's schema to do three jobs for whatever node kind it is handed: describe the
 * controls, copy one control between two nodes, and collect the producers its linked controls read
 * from. A row's linkable flag decides where the control lives: in a holder, or in a plain value
 * reached through an untyped pointer. Copying therefore ends in one of two switches, over a
 * holder's interface kind or a plain value's kind, which put the static type back.
 */
#include "model/node_jobs.h"

#include <new>
#include <string>

#include "model/control_copy.h"
#include "model/control_description.h"
#include "model/dataflow.h"
#include "model/node_schema.h"
#include "model/zeph_node.h"

namespace {

// The casts are unchecked, so kind must be the real holder type on both sides. CopySchemaControl
// ensures this by taking both holders from the same row of one shared schema.
int32_t CopyHolder(InterfaceKind kind, DataFlow* to, DataFlow* from, NodeMap* map, int32_t list,
                   HookupServer* context) {
    switch (kind) {
        case InterfaceKind::Int:
            return CopyIntFromInt(static_cast<DFint*>(to), static_cast<DFint*>(from), map, list,
                                  context);
        case InterfaceKind::Float:
            return CopyFloatFromFloat(static_cast<DFfloat*>(to), static_cast<DFfloat*>(from), map,
                                      list, context);
        case InterfaceKind::Bool:
            return CopyBoolFromBool(static_cast<DFbool*>(to), static_cast<DFbool*>(from), map, list,
                                    context);
        case InterfaceKind::String:
            return CopyTextFromText(static_cast<DFstring*>(to), static_cast<DFstring*>(from), map,
                                    list, context);
        case InterfaceKind::Color:
            return CopyColorFromColor(static_cast<DFcolor*>(to), static_cast<DFcolor*>(from), map,
                                      list, context);
        case InterfaceKind::Percent:
            return CopyPercentFromPercent(static_cast<DFpercent*>(to),
                                          static_cast<DFpercent*>(from), map, list, context);
        case InterfaceKind::Point:
        case InterfaceKind::Vector:
            break;  // no control kind is held in these
    }
    return 1;
}

// Both pointers must address a live Value. Assignment is used rather than a byte copy because a
// std::string owns its text.
template <class Value>
int32_t CopyPlain(void* to, const void* from) {
    *static_cast<Value*>(to) = *static_cast<const Value*>(from);
    return 0;
}

// Several kinds share a storage type: sampling and mapping are held as int32_t, bump and percent
// as float. A kind without a case gives 1 and leaves the target untouched.
int32_t CopyPlainValue(int32_t kind, void* to, const void* from) {
    switch (kind) {
        case kValueInteger:
        case kValueSampling:
        case kValueMapping:
            return CopyPlain<int32_t>(to, from);
        case kValueFloat:
        case kValueBump:
        case kValuePercent:
            return CopyPlain<float>(to, from);
        case kValueBoolean:
            return CopyPlain<bool>(to, from);
        case kValueColor:
            return CopyPlain<ColorRGB>(to, from);
        case kValueString:
            return CopyPlain<std::string>(to, from);
        default:
            return 1;
    }
}

}  // namespace

// Failure leaves the description with the caller, unlike QMTexture::DescribeControls, which
// deletes it.
bool DescribeSchemaControls(ZephNode& node, ControlDescription* description) {
    const NodeSchema* schema = node.Schema();
    if (schema == nullptr || description == nullptr) {
        return false;
    }
    for (size_t i = 0; i < schema->controls.size(); ++i) {
        const ControlSpec& row = schema->controls[i];
        const auto index = static_cast<int32_t>(i);
        try {
            ControlDescriptionEntry entry;
            entry.name = row.name;
            // The handle is a holder for a linkable row and a bare value for a plain one, so
            // entry.linkable must be looked at before casting it.
            entry.handle =
                row.linkable ? static_cast<void*>(node.Holder(index)) : node.PlainValue(index);
            entry.kind = row.kind;
            entry.layoutId = row.layoutId;
            entry.linkable = row.linkable;
            entry.descriptionFlag = row.descriptionFlag;
            entry.enabled = true;
            entry.minimum = row.minimum;
            entry.maximum = row.maximum;
            entry.flags = row.flags;
            if (!description->AddEntry(entry)) {
                return false;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

int32_t CopySchemaControl(ZephNode& to, ZephNode& from, int32_t index, NodeMap* map, int32_t list) {
    const NodeSchema* schema = to.Schema();
    // The schemas are compared by address, so equal contents in two objects do not count as the
    // same. One match makes the index and row valid for both nodes.
    if (schema == nullptr || schema != from.Schema() || index < 0 ||
        static_cast<size_t>(index) >= schema->controls.size()) {
        return 1;
    }
    const ControlSpec& row = schema->controls[static_cast<size_t>(index)];
    if (!row.linkable) {
        void* value = to.PlainValue(index);
        const void* source = from.PlainValue(index);
        return value != nullptr && source != nullptr ? CopyPlainValue(row.kind, value, source) : 1;
    }
    const ValueKindRow* kind = FindValueKind(row.kind);
    DataFlow* holder = to.Holder(index);
    DataFlow* source = from.Holder(index);
    if (kind == nullptr || !kind->hasHolder || holder == nullptr || source == nullptr) {
        return 1;
    }
    // The link context is the target's, since it is the copy that becomes the consumer of the
    // link.
    return CopyHolder(kind->holder, holder, source, map, list, to.LinkContext());
}

// A producer feeding two controls is listed twice. A node without links gives an empty list, which
// is different from the null of a failure.
NodeList* ListSchemaInputNodes(ZephNode& node) {
    const NodeSchema* schema = node.Schema();
    if (schema == nullptr) {
        return nullptr;
    }
    auto* list = new (std::nothrow) NodeList;
    if (list == nullptr) {
        return nullptr;
    }
    // An unlinked row answers true to keep the walk going, so false can only mean that Append
    // failed.
    const bool listed = schema->ForEachInput([&](int32_t row) {
        DataFlow* holder = node.Holder(row);
        HookupServer* producer = holder != nullptr ? holder->GetLinkServer() : nullptr;
        return producer == nullptr || list->Append(producer);
    });
    if (!listed) {
        delete list;
        return nullptr;
    }
    // Append leaves the cursor on the last entry; without this a reader would start there.
    list->Rewind();
    return list;
}
