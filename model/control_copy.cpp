#include "model/control_copy.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "fileformat/message_list.h"
#include "model/dataflow.h"
#include "model/hookup_server.h"
#include "model/interface_description.h"
#include "model/node_map.h"

namespace {

int32_t FindIdByName(DataFlow* holder, HookupServer* producer, const char* name, void* context) {
    std::unique_ptr<InterfaceList> list(holder->ListInterfaces(producer, context));
    const InterfaceDescription* entry = FindInterfaceByName(list.get(), name);
    return entry != nullptr ? entry->id : -1;
}

// The source's interface name, copied before its list goes; false when the
// producer does not list that id.
bool FindNameById(DataFlow* holder, HookupServer* producer, int32_t id, void* context,
                  std::string* name) {
    std::unique_ptr<InterfaceList> list(holder->ListInterfaces(producer, context));
    if (list == nullptr) {
        return false;
    }
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        const InterfaceDescription* entry = list->Current();
        if (entry->id == id && entry->name != nullptr) {
            name->assign(entry->name);
            return true;
        }
    }
    return false;
}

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

int32_t CloneLink(DataFlow* destination, DataFlow* source, NodeMap* map, int32_t list,
                  void* context, CloneTarget target) {
    if (destination == nullptr || source == nullptr || map == nullptr) {
        return 0;
    }
    HookupServer* original = source->GetLinkServer();
    HookupServer* copy = map->Find(list, original);
    if (copy == nullptr) {
        return 0;
    }
    int32_t id = -1;
    try {
        if (list == NodeMap::kSameKind || target == CloneTarget::Same) {
            std::string name;
            if (FindNameById(source, original, source->GetLinkId(), context, &name)) {
                id = FindIdByName(destination, copy, name.c_str(), context);
            }
        } else {
            id = FindIdByName(destination, copy, TargetName(target), context);
        }
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    if (id < 0) {
        const char* text = "Could not find a valid port for clone link";
        return PostMessageAt(kCodeRead, kLevelWarning, text, text);
    }
    if (destination->Link(copy, id, context) == 1) {
        return PostMessage(kCodeRead, "Clone link operation failed");
    }
    return 0;
}

int32_t CopyColorFromColor(DFcolor* destination, DFcolor* source, NodeMap* map, int32_t list,
                           void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Color);
    }
    destination->SetColor(source->GetColor());
    return 0;
}

int32_t CopyColorFromPercent(DFcolor* destination, DFpercent* source, NodeMap* map, int32_t list,
                             void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Color);
    }
    const float grey = source->GetPercent() * 255.0f;
    destination->SetColor(ColorRGB{grey, grey, grey});
    return 0;
}

int32_t CopyColorFromFloat(DFcolor* destination, DFfloat* source, NodeMap* map, int32_t list,
                           void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Color);
    }
    return 0;
}

int32_t CopyPercentFromColor(DFpercent* destination, DFcolor* source, NodeMap* map, int32_t list,
                             void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Percent);
    }
    const ColorRGB color = source->GetColor();
    destination->SetPercent(std::max({color.red, color.green, color.blue}) / 255.0f);
    return 0;
}

int32_t CopyPercentFromPercent(DFpercent* destination, DFpercent* source, NodeMap* map,
                               int32_t list, void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Percent);
    }
    destination->SetPercent(source->GetPercent());
    return 0;
}

int32_t CopyPercentFromFloat(DFpercent* destination, DFfloat* source, NodeMap* map, int32_t list,
                             void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Percent);
    }
    return 0;
}

int32_t CopyFloatFromColor(DFfloat* destination, DFcolor* source, NodeMap* map, int32_t list,
                           void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Bump);
    }
    return 0;
}

int32_t CopyFloatFromPercent(DFfloat* destination, DFpercent* source, NodeMap* map, int32_t list,
                             void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Bump);
    }
    destination->SetFloat(source->GetPercent());
    return 0;
}

int32_t CopyFloatFromFloat(DFfloat* destination, DFfloat* source, NodeMap* map, int32_t list,
                           void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Bump);
    }
    destination->SetFloat(source->GetFloat());
    return 0;
}

int32_t CopyIntFromInt(DFint* destination, DFint* source, NodeMap* map, int32_t list,
                       void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Same);
    }
    destination->SetInt(source->GetInt());
    return 0;
}

int32_t CopyBoolFromBool(DFbool* destination, DFbool* source, NodeMap* map, int32_t list,
                         void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Same);
    }
    destination->SetBool(source->GetBool());
    return 0;
}

int32_t CopyTextFromText(DFstring* destination, DFstring* source, NodeMap* map, int32_t list,
                         void* context) {
    if (source->IsLinked()) {
        return CloneLink(destination, source, map, list, context, CloneTarget::Same);
    }
    try {
        destination->SetString(source->GetString());
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    return 0;
}
