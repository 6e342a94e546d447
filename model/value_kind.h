#pragma once

#include <cstdint>

#include "quintrel/component.h"

// Interface kinds: the kinds of holders and of hookups, in the order of the
// producers' list/make pairs. Ids are numbered separately per kind.
enum class InterfaceKind : int32_t {
    Int = 0,
    Float = 1,
    Bool = 2,
    String = 3,
    Color = 4,
    Percent = 5,
    Point = 6,
    Vector = 7,
};
inline constexpr int32_t kInterfaceKindCount = 8;

// Value kinds: what a control holds, shared by control descriptions, tweaks
// and the plug-ins' attach calls, whose codes they are.
enum ValueKind : int32_t {
    kValueInteger = 0,
    kValueFloat = 1,
    kValueBoolean = 2,
    kValueColor = 3,
    kValuePercent = 4,
    kValueBump = 5,
    kValueString = 6,
    kValueTransform = 7,
    kValueSampling = 8,
    kValueMapping = 9,
    kValueSpline = 10,
};
inline constexpr int32_t kValueKindCount = 11;

static_assert(kValueInteger == QM_KIND_INT);
static_assert(kValueFloat == QM_KIND_FLOAT);
static_assert(kValueBoolean == QM_KIND_BOOL);
static_assert(kValueColor == QM_KIND_COLOR);
static_assert(kValuePercent == QM_KIND_PERCENT);
static_assert(kValueBump == QM_KIND_BUMP);
static_assert(kValueString == QM_KIND_STRING);
static_assert(kValueTransform == QM_KIND_TRANSFORM);
static_assert(kValueSampling == QM_KIND_SAMPLING);
static_assert(kValueMapping == QM_KIND_MAPPING);
static_assert(kValueSpline == QM_KIND_SPLINE);

// One row per value kind, in code order: its name and the interface kind of
// the holder that keeps a linkable control of it (hasHolder false for the
// transform and a spline, which are never linked).
struct ValueKindRow {
    ValueKind kind;
    const char* name;
    bool hasHolder;
    InterfaceKind holder;
};

inline constexpr ValueKindRow kValueKinds[kValueKindCount] = {
    {kValueInteger, "Integer", true, InterfaceKind::Int},
    {kValueFloat, "Float", true, InterfaceKind::Float},
    {kValueBoolean, "Boolean", true, InterfaceKind::Bool},
    {kValueColor, "Color", true, InterfaceKind::Color},
    {kValuePercent, "Percent", true, InterfaceKind::Percent},
    {kValueBump, "Bump", true, InterfaceKind::Float},
    {kValueString, "String", true, InterfaceKind::String},
    {kValueTransform, "Transform", false, InterfaceKind::Int},
    {kValueSampling, "Sampling", true, InterfaceKind::Int},
    {kValueMapping, "Mapping", true, InterfaceKind::Int},
    {kValueSpline, "Spline", false, InterfaceKind::Int},
};

// The row of a value kind, or none for a code out of range.
constexpr const ValueKindRow* FindValueKind(int32_t kind) {
    return kind >= 0 && kind < kValueKindCount ? &kValueKinds[kind] : nullptr;
}

// The name of a value kind ("Integer" ... "Spline"), or none out of range.
constexpr const char* ValueKindName(int32_t kind) {
    const ValueKindRow* row = FindValueKind(kind);
    return row != nullptr ? row->name : nullptr;
}

// The name of an interface kind ("Int" ... "Vector").
constexpr const char* InterfaceKindName(InterfaceKind kind) {
    constexpr const char* kNames[kInterfaceKindCount] = {"Int",   "Float",   "Bool",  "String",
                                                         "Color", "Percent", "Point", "Vector"};
    const auto code = static_cast<int32_t>(kind);
    return code >= 0 && code < kInterfaceKindCount ? kNames[code] : nullptr;
}

// Every row stands at its own code.
static_assert([] {
    for (int32_t i = 0; i < kValueKindCount; ++i) {
        if (kValueKinds[i].kind != i) {
            return false;
        }
    }
    return true;
}());
