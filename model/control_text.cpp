/*
 * Turns a node's controls into text and back, one control per call. ReadControlLine and
 * WriteControlLine find the control's row in the node's schema, which gives its name, its kind and
 * whether it is linkable. A linkable control goes by its holder, with the node table and link
 * context, to ReadLinkedControl or WriteLinkedControl; any other goes by a pointer to its value to
 * ReadPlainControl or WritePlainControl. Those four switch on the kind to pick the storage type
 * and the text routine, so a read switch and its write switch must agree kind by kind.
 */
#include "model/control_text.h"

#include <string>

#include "fileformat/value_text.h"
#include "model/dataflow.h"
#include "model/link_text.h"
#include "model/node_schema.h"
#include "model/zeph_node.h"

namespace {

// A negative index is turned away before the cast to size_t, which would make it huge. With three
// controls, index 2 gives the last row and index 3 gives null. The row lies in the schema's own
// list, so the caller only borrows it.
const ControlSpec* RowOf(const ZephNode& node, int32_t index) {
    const NodeSchema* schema = node.Schema();
    if (schema == nullptr || index < 0 || static_cast<size_t>(index) >= schema->controls.size()) {
        return nullptr;
    }
    return &schema->controls[static_cast<size_t>(index)];
}

}  // namespace

// The casts are unchecked, so holder must be of the class that goes with kind: DFfloat for float
// and bump, DFint for integer, sampling and mapping. A mismatch is undefined behaviour, not an
// error status.
int32_t ReadLinkedControl(const char* line, const char* name, int32_t kind, DataFlow* holder,
                          NodeTable* table, HookupServer* context) {
    switch (kind) {
        case kValueInteger:
            return ReadLinkedInt(line, name, static_cast<DFint*>(holder), table, context);
        case kValueFloat:
        case kValueBump:
            return ReadLinkedFloat(line, name, static_cast<DFfloat*>(holder), table, context);
        case kValuePercent:
            return ReadLinkedPercent(line, name, static_cast<DFpercent*>(holder), table, context);
        case kValueBoolean:
            return ReadLinkedBool(line, name, static_cast<DFbool*>(holder), table, context);
        case kValueColor:
            return ReadLinkedColor(line, name, static_cast<DFcolor*>(holder), table, context);
        case kValueString:
            return ReadLinkedText(line, name, static_cast<DFstring*>(holder), table, context);
        // Sampling and mapping share the integer holder but have text routines of their own, so
        // only the kind can tell them from a plain integer.
        case kValueSampling:
            return ReadLinkedSampling(line, name, static_cast<DFint*>(holder), table, context);
        case kValueMapping:
            return ReadLinkedMapping(line, name, static_cast<DFint*>(holder), table, context);
        // A kind without a case, such as transform or spline, leaves the holder as it was and
        // gives 0.
        default:
            return 0;
    }
}

int32_t WriteLinkedControl(std::ostream& stream, const char* name, int32_t kind, DataFlow* holder,
                           const NodeTable* table, HookupServer* context) {
    switch (kind) {
        case kValueInteger:
            return WriteLinkedInt(stream, name, static_cast<DFint*>(holder), table, context);
        case kValueFloat:
        case kValueBump:
            return WriteLinkedFloat(stream, name, static_cast<DFfloat*>(holder), table, context);
        case kValuePercent:
            return WriteLinkedPercent(stream, name, static_cast<DFpercent*>(holder), table,
                                      context);
        case kValueBoolean:
            return WriteLinkedBool(stream, name, static_cast<DFbool*>(holder), table, context);
        case kValueColor:
            return WriteLinkedColor(stream, name, static_cast<DFcolor*>(holder), table, context);
        case kValueString:
            return WriteLinkedText(stream, name, static_cast<DFstring*>(holder), table, context);
        case kValueSampling:
            return WriteLinkedSampling(stream, name, static_cast<DFint*>(holder), table, context);
        case kValueMapping:
            return WriteLinkedMapping(stream, name, static_cast<DFint*>(holder), table, context);
        // Nothing reaches the stream for a kind without a case, which matches ReadLinkedControl
        // passing over the same kinds.
        default:
            return 0;
    }
}

// A void pointer carries no type, so value must point at what the case casts to: int32_t for
// integer, sampling and mapping, float for float, bump and percent, otherwise bool, ColorRGB or
// std::string. A DataFlow holder must not be passed here, as the bytes would be taken for a bare
// value.
int32_t ReadPlainControl(const char* line, const char* name, int32_t kind, void* value) {
    switch (kind) {
        case kValueInteger:
            return ReadWholeNumber(line, name, static_cast<int32_t*>(value));
        case kValueFloat:
        case kValueBump:
            return ReadDecimal(line, name, static_cast<float*>(value));
        case kValuePercent:
            return ReadFraction(line, name, static_cast<float*>(value));
        case kValueBoolean:
            return ReadTruth(line, name, static_cast<bool*>(value));
        case kValueColor:
            return ReadColor(line, name, static_cast<ColorRGB*>(value));
        case kValueString:
            return ReadText(line, name, static_cast<std::string*>(value));
        case kValueSampling:
            return ReadSampling(line, name, static_cast<int32_t*>(value));
        case kValueMapping:
            return ReadMapping(line, name, static_cast<int32_t*>(value));
        default:
            return 0;
    }
}

// The storage types mirror ReadPlainControl case by case; a kind whose storage changes has to be
// changed in both switches.
int32_t WritePlainControl(std::ostream& stream, const char* name, int32_t kind, const void* value) {
    switch (kind) {
        case kValueInteger:
            return WriteWholeNumber(stream, name, *static_cast<const int32_t*>(value));
        case kValueFloat:
        case kValueBump:
            return WriteDecimal(stream, name, *static_cast<const float*>(value));
        case kValuePercent:
            return WriteFraction(stream, name, *static_cast<const float*>(value));
        case kValueBoolean:
            return WriteTruth(stream, name, *static_cast<const bool*>(value));
        case kValueColor:
            return WriteColor(stream, name, *static_cast<const ColorRGB*>(value));
        case kValueString:
            return WriteText(stream, name, *static_cast<const std::string*>(value));
        case kValueSampling:
            return WriteSampling(stream, name, *static_cast<const int32_t*>(value));
        case kValueMapping:
            return WriteMapping(stream, name, *static_cast<const int32_t*>(value));
        default:
            return 0;
    }
}

int32_t ReadControlLine(const char* line, ZephNode& node, int32_t index, NodeTable* table) {
    const ControlSpec* row = RowOf(node, index);
    if (row == nullptr) {
        return 0;
    }
    // The flag decides which accessor is asked, because the storage differs: a DataFlow object or
    // a bare value. The same index picks the row and the storage, so the node must number its
    // controls in schema order.
    if (row->linkable) {
        DataFlow* holder = node.Holder(index);
        return holder != nullptr ? ReadLinkedControl(line, row->name, row->kind, holder, table,
                                                     node.LinkContext())
                                 : 0;
    }
    // With no storage behind the row the line is left unread and the answer is 0, as for a bad
    // index.
    void* value = node.PlainValue(index);
    return value != nullptr ? ReadPlainControl(line, row->name, row->kind, value) : 0;
}

int32_t WriteControlLine(std::ostream& stream, ZephNode& node, int32_t index,
                         const NodeTable* table) {
    const ControlSpec* row = RowOf(node, index);
    if (row == nullptr) {
        return 0;
    }
    // Takes the same branch as ReadControlLine for the same row, so a control is written from the
    // storage it is read into.
    if (row->linkable) {
        DataFlow* holder = node.Holder(index);
        return holder != nullptr ? WriteLinkedControl(stream, row->name, row->kind, holder, table,
                                                      node.LinkContext())
                                 : 0;
    }
    const void* value = node.PlainValue(index);
    return value != nullptr ? WritePlainControl(stream, row->name, row->kind, value) : 0;
}
