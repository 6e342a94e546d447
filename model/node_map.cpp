#include "model/node_map.h"

#include <new>

bool NodeMap::Add(int32_t list, HookupServer* oldObject, HookupServer* newObject) {
    if (!ValidList(list) || oldObject == nullptr || newObject == nullptr ||
        Peek(list, oldObject) != nullptr) {
        return false;
    }
    try {
        lists_[list].push_back(NodePair{oldObject, newObject, false});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

HookupServer* NodeMap::Find(int32_t list, const HookupServer* oldObject) {
    if (!ValidList(list) || oldObject == nullptr) {
        return nullptr;
    }
    for (NodePair& pair : lists_[list]) {
        if (pair.oldObject == oldObject) {
            pair.used = true;
            return pair.newObject;
        }
    }
    return nullptr;
}

HookupServer* NodeMap::Peek(int32_t list, const HookupServer* oldObject) const {
    if (!ValidList(list) || oldObject == nullptr) {
        return nullptr;
    }
    for (const NodePair& pair : lists_[list]) {
        if (pair.oldObject == oldObject) {
            return pair.newObject;
        }
    }
    return nullptr;
}

const std::vector<NodePair>& NodeMap::Pairs(int32_t list) const {
    static const std::vector<NodePair> kNone;
    return ValidList(list) ? lists_[list] : kNone;
}
