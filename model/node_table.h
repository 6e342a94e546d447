#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class HookupServer;
class ZephNode;

// One node of a document with the number it has in a file. id and line are
// meaningful only while a file is read or written: id is the number links
// refer to (0 always names the document), line the position of the node's
// line within the tree section (-1 for the document).
struct NodeEntry {
    ZephNode* node;
    int32_t id;
    int32_t line;
};

// The document's node table: entries in insertion order, a node at most
// once. The table does not own the nodes; the document does.
//
// Beside the ordered entries hashed indexes find a node's entry and an id's
// entry, so that filling and searching a large table stays linear. The node
// and the id of an entry are therefore never changed in place (lines may
// be); ids change through Append and Renumber.
//
// Pointers to entries stay valid until the table is next changed.
class NodeTable {
  public:
    using iterator = std::vector<NodeEntry>::iterator;
    using const_iterator = std::vector<NodeEntry>::const_iterator;

    // Appends {node, id, line} at the end. A node that is already in the
    // table stays where it is, unchanged, and counts as appended. False only
    // when the entry could not be stored (out of memory) or node is none.
    bool Append(ZephNode* node, int32_t id, int32_t line);

    // The first entry with that id, or none.
    NodeEntry* FindById(int32_t id);
    const NodeEntry* FindById(int32_t id) const;
    // The entry of that node, or none.
    NodeEntry* FindByNode(const ZephNode* node);
    const NodeEntry* FindByNode(const ZephNode* node) const;
    // The entry whose node's hookup-server facet is producer, or none: links
    // know their producer only by that facet.
    const NodeEntry* FindByProducer(const HookupServer* producer) const;
    bool Contains(const ZephNode* node) const { return FindByNode(node) != nullptr; }

    // Numbers the entries 1, 2, 3 ... by their position in the table; the
    // entry of document (when it has one) then gets id 0, so a node after
    // the document keeps the number of its position.
    void Renumber(const ZephNode* document);

    // Removes the entry of that node; false when it had none.
    bool Remove(const ZephNode* node);
    // Removes the entries of all those nodes at once; the others keep their
    // order.
    void RemoveNodes(const std::vector<ZephNode*>& nodes);
    void Clear();
    // Every entry, in order, taken out of the table (which is then empty).
    std::vector<NodeEntry> TakeAll();

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    NodeEntry& operator[](size_t index) { return entries_[index]; }
    const NodeEntry& operator[](size_t index) const { return entries_[index]; }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

  private:
    void Reindex(size_t from);
    // Rebuilds the id index after entries moved or were renumbered.
    void ReindexIds();

    std::vector<NodeEntry> entries_;
    // A node's hookup-server facet → its position in entries_.
    std::unordered_map<const HookupServer*, size_t> positions_;
    // An id → the position of the first entry with it. Not built (and the
    // table searched in order) only when memory ran out while building it.
    std::unordered_map<int32_t, size_t> idPositions_;
    bool idsIndexed_ = true;
};
