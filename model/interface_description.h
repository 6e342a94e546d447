#pragma once

#include <cstdint>

#include "model/korb_list.h"
#include "model/value_kind.h"

// One output interface of a producer. The name belongs to the producer (a
// built-in name or a tweak's own name); links in files are stored by it.
struct InterfaceDescription {
    int32_t id;
    const char* name;
};

using InterfaceList = KORB_LLlist<InterfaceDescription>;

// Interface ids from here on name tweaks.
inline constexpr int32_t kFirstTweakInterfaceId = 100;

// Appends one record at the end of the list; false when out of memory.
bool AppendInterface(InterfaceList* list, int32_t id, const char* name);

// The record whose name equals name exactly, or none. Leaves the cursor on
// the record found (past the end when none is).
const InterfaceDescription* FindInterfaceByName(InterfaceList* list, const char* name);

// The record with that id, or none; the cursor as for FindInterfaceByName.
const InterfaceDescription* FindInterfaceById(InterfaceList* list, int32_t id);
