#include "model/node_table.h"

#include <algorithm>
#include <new>

#include "model/zeph_node.h"

bool NodeTable::Append(ZephNode* node, int32_t id, int32_t line) {
    if (node == nullptr) {
        return false;
    }
    if (Contains(node)) {
        return true;
    }
    try {
        entries_.push_back(NodeEntry{node, id, line});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

NodeEntry* NodeTable::FindById(int32_t id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [id](const NodeEntry& entry) { return entry.id == id; });
    return it != entries_.end() ? &*it : nullptr;
}

const NodeEntry* NodeTable::FindById(int32_t id) const {
    return const_cast<NodeTable*>(this)->FindById(id);
}

NodeEntry* NodeTable::FindByNode(const ZephNode* node) {
    if (node == nullptr) {
        return nullptr;
    }
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [node](const NodeEntry& entry) { return entry.node == node; });
    return it != entries_.end() ? &*it : nullptr;
}

const NodeEntry* NodeTable::FindByNode(const ZephNode* node) const {
    return const_cast<NodeTable*>(this)->FindByNode(node);
}

const NodeEntry* NodeTable::FindByProducer(const HookupServer* producer) const {
    if (producer == nullptr) {
        return nullptr;
    }
    for (const NodeEntry& entry : entries_) {
        if (static_cast<const HookupServer*>(entry.node) == producer) {
            return &entry;
        }
    }
    return nullptr;
}

void NodeTable::Renumber(const ZephNode* document) {
    // Every entry counts, the document too, so nodes after it keep the
    // numbers their positions give them; the document then takes 0.
    int32_t next = 1;
    for (NodeEntry& entry : entries_) {
        entry.id = next++;
        if (entry.node == document) {
            entry.id = 0;
        }
    }
}

bool NodeTable::Remove(const ZephNode* node) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [node](const NodeEntry& entry) { return entry.node == node; });
    if (it == entries_.end()) {
        return false;
    }
    entries_.erase(it);
    return true;
}
