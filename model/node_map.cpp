/*
 * Maps old objects to their new counterparts in several separate lists, tracks which nodes are
 * currently entered, and keeps interface lists for reuse. Find marks a pair as used, while Peek
 * looks without leaving a mark. KeepInterfaces must be called for a producer before KeptInterfaces
 * can return a list for it.
 */
#include "model/node_map.h"

#include <new>

#include "model/dataflow.h"

bool NodeMap::Add(int32_t list, HookupServer* oldObject, HookupServer* newObject) {
    if (!ValidList(list) || oldObject == nullptr || newObject == nullptr ||
        Peek(list, oldObject) != nullptr) {
        return false;
    }
    std::vector<NodePair>& pairs = lists_[list];
    try {
        pairs.push_back(NodePair{oldObject, newObject, false});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The index stores the pair's position, so pairs must not be removed from the middle or
    // reordered. If the index cannot grow, the pair is taken out again to keep both in step.
    try {
        index_[list].emplace(oldObject, pairs.size() - 1);
    } catch (const std::bad_alloc&) {
        pairs.pop_back();
        return false;
    }
    return true;
}

HookupServer* NodeMap::Find(int32_t list, const HookupServer* oldObject) {
    if (!ValidList(list) || oldObject == nullptr) {
        return nullptr;
    }
    auto found = index_[list].find(oldObject);
    if (found == index_[list].end()) {
        return nullptr;
    }
    NodePair& pair = lists_[list][found->second];
    pair.used = true;
    return pair.newObject;
}

HookupServer* NodeMap::Peek(int32_t list, const HookupServer* oldObject) const {
    if (!ValidList(list) || oldObject == nullptr) {
        return nullptr;
    }
    auto found = index_[list].find(oldObject);
    return found != index_[list].end() ? lists_[list][found->second].newObject : nullptr;
}

const std::vector<NodePair>& NodeMap::Pairs(int32_t list) const {
    static const std::vector<NodePair> kNone;
    return ValidList(list) ? lists_[list] : kNone;
}

bool NodeMap::Enter(const HookupServer* node) {
    try {
        // False when the node is already entered, and also when memory ran out.
        return entered_.insert(node).second;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void NodeMap::Leave(const HookupServer* node) {
    entered_.erase(node);
}

void NodeMap::KeepInterfaces(HookupServer* producer) {
    if (producer == nullptr) {
        return;
    }
    try {
        kept_.try_emplace(producer);
    } catch (const std::bad_alloc&) {
        // Not kept: its lists are then built for every link.
    }
}

InterfaceList* NodeMap::KeptInterfaces(DataFlow* holder, HookupServer* producer,
                                       HookupServer* context) {
    if (holder == nullptr || producer == nullptr) {
        return nullptr;
    }
    auto found = kept_.find(producer);
    if (found == kept_.end()) {
        return nullptr;
    }
    const auto kind = static_cast<size_t>(holder->Kind());
    KeptLists& lists = found->second;
    // Each kind is built once, with the holder and context of the first request. The made flag
    // also remembers a null result, so it is not asked for again. The list stays owned here, and
    // callers must not delete it.
    if (!lists.made[kind]) {
        lists.byKind[kind].reset(holder->ListInterfaces(producer, context));
        lists.made[kind] = true;
    }
    return lists.byKind[kind].get();
}
