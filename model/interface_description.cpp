/*
 * Appends to and searches a list of interface records, walking it from the front with the list's
 * own cursor. A found record is a pointer into the list, so it is gone once the list or that
 * record is deleted.
 */
#include "model/interface_description.h"

#include <cstring>

bool AppendInterface(InterfaceList* list, int32_t id, const char* name) {
    return list != nullptr && list->Append(InterfaceDescription{id, name});
}

const InterfaceDescription* FindInterfaceByName(InterfaceList* list, const char* name) {
    if (list == nullptr || name == nullptr) {
        return nullptr;
    }
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        const InterfaceDescription* entry = list->Current();
        // Records without a name are skipped, since strcmp needs two strings.
        if (entry->name != nullptr && std::strcmp(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

const InterfaceDescription* FindInterfaceById(InterfaceList* list, int32_t id) {
    if (list == nullptr) {
        return nullptr;
    }
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        if (list->Current()->id == id) {
            return list->Current();
        }
    }
    return nullptr;
}
