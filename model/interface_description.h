#pragma once

#include <cstdint>

#include "model/korb_list.h"

// One output interface of a producer. The name belongs to the producer (a
// built-in name or a tweak's own name); links in files are stored by it.
struct InterfaceDescription {
    int32_t id;
    const char* name;
};

using InterfaceList = KORB_LLlist<InterfaceDescription>;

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

// Value kinds, shared by control descriptions and tweaks.
enum : int32_t {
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

// Interface ids from here on name tweaks.
inline constexpr int32_t kFirstTweakInterfaceId = 100;

// Appends one record at the end of the list; false when out of memory.
bool AppendInterface(InterfaceList* list, int32_t id, const char* name);

// The record whose name equals name exactly, or none. Leaves the cursor on
// the record found (past the end when none is).
const InterfaceDescription* FindInterfaceByName(InterfaceList* list, const char* name);

// The record with that id, or none; the cursor as for FindInterfaceByName.
const InterfaceDescription* FindInterfaceById(InterfaceList* list, int32_t id);
