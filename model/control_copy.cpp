/*
 * Carries one control's state from a node to its in-memory copy. Each Copy function tests the
 * source's link first: a linked source goes to CloneLink and its value is not read, while an
 * unlinked one passes its value through the destination's setter, converted where the kinds
 * differ. CloneLink asks the node map for the copy of the producer, turns the source's hookup id
 * into an id on that copy by way of the interface name, and links the destination there. The map
 * must therefore know a producer's copy before the controls that read it are handled, since a
 * missing copy is skipped with status 0.
 */
#include "model/control_copy.h"

#include <memory>
#include <new>

#include "fileformat/message_list.h"
#include "model/dataflow.h"
#include "model/hookup_server.h"
#include "model/interface_description.h"
#include "model/node_map.h"

namespace {

// The producer's interfaces of the holder's kind: the map's kept list when it
// keeps one for the producer, else a new list owned through owned.
InterfaceList* InterfacesOf(DataFlow* holder, HookupServer* producer, NodeMap* map,
                            HookupServer* context, std::unique_ptr<InterfaceList>* owned) {
    // A kept list stays the map's property, so it is returned without entering owned, whose
    // destructor would delete it.
    if (InterfaceList* kept = map->KeptInterfaces(holder, producer, context)) {
        return kept;
    }
    // The raw pointer returned below is good only while the caller's owned lives.
    owned->reset(holder->ListInterfaces(producer, context));
    return owned->get();
}

// The -1 for a missing name is what CloneLink's id < 0 test catches, so a usable interface id has
// to be zero or more.
int32_t FindIdByName(InterfaceList* list, const char* name) {
    const InterfaceDescription* entry = FindInterfaceByName(list, name);
    return entry != nullptr ? entry->id : -1;
}

// The name of the entry with that id, or none; it lives as long as the list.
const char* FindNameById(InterfaceList* list, int32_t id) {
    if (list == nullptr) {
        return nullptr;
    }
    // The walk moves the list's own cursor, hence the rewind; a caller halfway through the same
    // list would lose its place.
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        const InterfaceDescription* entry = list->Current();
        // An entry without a name cannot be matched on the copy, so the search goes on past it.
        if (entry->id == id && entry->name != nullptr) {
            return entry->name;
        }
    }
    return nullptr;
}

// Same has no fixed name and yields null; CloneLink sends Same down its lookup by source name, so
// that null never reaches FindIdByName.
const char* TargetName(CloneTarget target) {
    switch (target) {
        case CloneTarget::Color:
            return "Color";
        case CloneTarget::Percent:
            return "Percent";
        case CloneTarget::Bump:
            return "Bump";
        case CloneTarget::Same:
            break;
    }
    return nullptr;
}

}  // namespace

// Until the call to Link at the end the destination is untouched, so a missing copy, a missing
// port or an exhausted memory leaves it as it was.
int32_t CloneLink(DataFlow* destination, DataFlow* source, NodeMap* map, int32_t list,
                  HookupServer* context, CloneTarget target) {
    if (destination == nullptr || source == nullptr || map == nullptr) {
        return 0;
    }
    HookupServer* original = source->GetLinkServer();
    HookupServer* copy = map->Find(list, original);
    if (copy == nullptr) {
        return 0;
    }
    // Stays -1 when either lookup fails, so a source id without a name and a name absent from the
    // copy end in the same warning.
    int32_t id = -1;
    try {
        // A list made here (not kept by the map) lives to the end of the
        // block, so the source's name can be looked up without a copy.
        std::unique_ptr<InterfaceList> sourceOwned;
        std::unique_ptr<InterfaceList> copyOwned;
        // Ids are not carried over directly, only names: if the source reads id 4 called "Alpha"
        // and the copy lists "Alpha" under id 7, the link is made to 7.
        if (list == NodeMap::kSameKind || target == CloneTarget::Same) {
            InterfaceList* sourceList = InterfacesOf(source, original, map, context, &sourceOwned);
            if (const char* name = FindNameById(sourceList, source->GetLinkId())) {
                id = FindIdByName(InterfacesOf(destination, copy, map, context, &copyOwned), name);
            }
        } else {
            // A converted copy need not offer the original's interface names, so the destination's
            // kind decides: CopyPercentFromColor passes Percent and gets the entry called
            // "Percent".
            id = FindIdByName(InterfacesOf(destination, copy, map, context, &copyOwned),
                              TargetName(target));
        }
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    if (id < 0) {
        const char* text = "Could not find a valid port for clone link";
        return PostMessageAt(kCodeRead, kLevelWarning, text, text);
    }
    // Link drops the destination's earlier link before it tries the new one, so after a refusal
    // the destination is unlinked and falls back on its own value.
    if (destination->Link(copy, id, context) == 1) {
        return PostMessage(kCodeRead, "Clone link operation failed");
    }
    return 0;
}

int32_t CopyColorFromColor(DFcolor* destination, DFcolor* source, NodeMap* map, int32_t list,
                           HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Color);
    }
    // The setters ignore a destination that is itself linked, so the destination should be
    // unlinked for its value to arrive.
    destination->SetColor(source->GetColor());
    return 0;
}

int32_t CopyColorFromPercent(DFcolor* destination, DFpercent* source, NodeMap* map, int32_t list,
                             HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Color);
    }
    // A fraction of 0.2 becomes 51 in each channel.
    destination->SetColor(GreyOfUnit(source->GetPercent()));
    return 0;
}

int32_t CopyColorFromFloat(DFcolor* destination, DFfloat* source, NodeMap* map, int32_t list,
                           HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Color);
    }
    // Status 0 here also covers the value left behind; the caller gets no sign that the
    // destination kept its own.
    return 0;
}

int32_t CopyPercentFromColor(DFpercent* destination, DFcolor* source, NodeMap* map, int32_t list,
                             HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Percent);
    }
    // For channels 51, 102 and 204 the brightest gives 204 / 255 = 0.8, which SetPercent then maps
    // into the destination's own range.
    destination->SetPercent(BrightestAsUnit(source->GetColor()));
    return 0;
}

int32_t CopyPercentFromPercent(DFpercent* destination, DFpercent* source, NodeMap* map,
                               int32_t list, HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Percent);
    }
    // The fraction travels, not the raw value or the range: 5 in a range of 0 to 10 arrives as
    // 0.5, and a destination ranging from 0 to 100 stores 50.
    destination->SetPercent(source->GetPercent());
    return 0;
}

int32_t CopyPercentFromFloat(DFpercent* destination, DFfloat* source, NodeMap* map, int32_t list,
                             HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Percent);
    }
    return 0;
}

int32_t CopyFloatFromColor(DFfloat* destination, DFcolor* source, NodeMap* map, int32_t list,
                           HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Bump);
    }
    return 0;
}

int32_t CopyFloatFromPercent(DFfloat* destination, DFpercent* source, NodeMap* map, int32_t list,
                             HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Bump);
    }
    // The source's range is lost here: a value of 5 in a range of 0 to 10 is stored as 0.5.
    destination->SetFloat(source->GetPercent());
    return 0;
}

int32_t CopyFloatFromFloat(DFfloat* destination, DFfloat* source, NodeMap* map, int32_t list,
                           HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Bump);
    }
    destination->SetFloat(source->GetFloat());
    return 0;
}

int32_t CopyIntFromInt(DFint* destination, DFint* source, NodeMap* map, int32_t list,
                       HookupServer* context) {
    if (source->IsLinked()) {
        // Same makes CloneLink match by the source's interface name whichever list is given, as no
        // converted name exists for this kind.
        return CloneLink(destination, source, map, list, context, CloneTarget::Same);
    }
    destination->SetInt(source->GetInt());
    return 0;
}

int32_t CopyBoolFromBool(DFbool* destination, DFbool* source, NodeMap* map, int32_t list,
                         HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Same);
    }
    destination->SetBool(source->GetBool());
    return 0;
}

int32_t CopyTextFromText(DFstring* destination, DFstring* source, NodeMap* map, int32_t list,
                         HookupServer* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Same);
    }
    try {
        // Copying text can allocate, unlike the number copies above, so running out of memory is
        // turned into a status instead of leaving as an exception.
        destination->SetString(source->GetString());
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    return 0;
}
