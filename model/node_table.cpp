/*
 * Keeps a document's nodes in insertion order and finds them quickly by node or by file id. The
 * ordered entries are the master copy, and two hash indexes hold positions into them, so whatever
 * moves entries must refresh both indexes before the next lookup. Appending extends the list and
 * then the indexes, while removal closes the gap, rewrites the node positions behind it and
 * rebuilds the id index. The node index must be complete at all times, but the id index may be
 * dropped when memory runs out, and lookups by id then walk the list.
 */
#include "model/node_table.h"

#include <algorithm>
#include <new>

#include "model/zeph_node.h"

namespace {

// Both filling and searching go through this cast, so the stored keys are base-class pointers and
// FindByProducer can look up a producer without knowing its node.
const HookupServer* Key(const ZephNode* node) {
    return static_cast<const HookupServer*>(node);
}

}  // namespace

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
    // An entry without a position could not be found or removed by node, so a failure here takes
    // the entry back out and leaves the table as it was.
    try {
        positions_.emplace(Key(node), entries_.size() - 1);
    } catch (const std::bad_alloc&) {
        entries_.pop_back();
        return false;
    }
    if (idsIndexed_) {
        try {
            idPositions_.emplace(id, entries_.size() - 1);  // an earlier entry keeps its id
        } catch (const std::bad_alloc&) {
            // An index lacking one id would report that id as absent. Dropping it whole makes
            // FindById search the entries instead, and the append still succeeds.
            idPositions_.clear();
            idsIndexed_ = false;
        }
    }
    return true;
}

// Runs front to back, and emplace leaves an existing key alone, so the first entry with an id
// wins: ids 5, 7, 5 map 5 to position 0 and 7 to position 1.
void NodeTable::ReindexIds() {
    idPositions_.clear();
    idsIndexed_ = true;
    try {
        for (size_t i = 0; i < entries_.size(); ++i) {
            idPositions_.emplace(entries_[i].id, i);
        }
    } catch (const std::bad_alloc&) {
        idPositions_.clear();
        idsIndexed_ = false;
    }
}

NodeEntry* NodeTable::FindById(int32_t id) {
    if (idsIndexed_) {
        auto found = idPositions_.find(id);
        return found != idPositions_.end() ? &entries_[found->second] : nullptr;
    }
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
    auto found = positions_.find(Key(node));
    return found != positions_.end() ? &entries_[found->second] : nullptr;
}

const NodeEntry* NodeTable::FindByNode(const ZephNode* node) const {
    return const_cast<NodeTable*>(this)->FindByNode(node);
}

const NodeEntry* NodeTable::FindByProducer(const HookupServer* producer) const {
    if (producer == nullptr) {
        return nullptr;
    }
    auto found = positions_.find(producer);
    return found != positions_.end() ? &entries_[found->second] : nullptr;
}

// With entries A, document, B the ids become 1, 0, 3. A null document matches no entry, since
// Append refuses null nodes, and then no entry gets 0.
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
    ReindexIds();
}

void NodeTable::Reindex(size_t from) {
    for (size_t i = from; i < entries_.size(); ++i) {
        positions_[Key(entries_[i].node)] = i;
    }
}

bool NodeTable::Remove(const ZephNode* node) {
    auto found = node != nullptr ? positions_.find(Key(node)) : positions_.end();
    if (found == positions_.end()) {
        return false;
    }
    // The position is copied out first because erasing the index entry invalidates the iterator.
    const size_t position = found->second;
    positions_.erase(found);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Updating keys that exist allocates nothing.
    Reindex(position);
    ReindexIds();
    return true;
}

// Marks first and compacts once, so removing many nodes costs one pass over the table. A node
// listed twice is skipped the second time, as its key is already gone from the index.
void NodeTable::RemoveNodes(const std::vector<ZephNode*>& nodes) {
    size_t first = entries_.size();
    for (ZephNode* node : nodes) {
        auto found = node != nullptr ? positions_.find(Key(node)) : positions_.end();
        if (found == positions_.end()) {
            continue;
        }
        // Entries before the lowest removed position stay put. Removing positions 4 and 2 of six
        // gives 2, and the entries at 3 and 5 move to 2 and 3.
        first = std::min(first, found->second);
        entries_[found->second].node = nullptr;  // marked; compacted below
        positions_.erase(found);
    }
    if (first == entries_.size()) {
        return;
    }
    auto kept =
        std::remove_if(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(),
                       [](const NodeEntry& entry) { return entry.node == nullptr; });
    entries_.erase(kept, entries_.end());
    Reindex(first);
    ReindexIds();
}

void NodeTable::Clear() {
    entries_.clear();
    positions_.clear();
    idPositions_.clear();
    idsIndexed_ = true;
}

// The swap hands over the storage without copying entries. An empty id index is complete for an
// empty table, so it counts as built again.
std::vector<NodeEntry> NodeTable::TakeAll() {
    std::vector<NodeEntry> taken;
    taken.swap(entries_);
    positions_.clear();
    idPositions_.clear();
    idsIndexed_ = true;
    return taken;
}
