#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/interface_description.h"

class DataFlow;
class HookupServer;

// Old object → new object, recorded while a subtree is copied or pasted.
// List 0 holds same-kind copies, list 1 copies converted to another output
// kind; each lookup searches the list of its own number.
struct NodePair {
    HookupServer* oldObject;
    HookupServer* newObject;
    bool used;
};

// Each list keeps its pairs in the order they were added and, beside them,
// a hashed index of the old objects, so that a copy of n nodes costs n
// look-ups rather than n * n.
class NodeMap {
  public:
    static constexpr int32_t kSameKind = 0;
    static constexpr int32_t kConverted = 1;
    static constexpr int32_t kListCount = 2;

    // Adds (old, new) to the list unless old is already in it. True when
    // added; false when old was there, the list number is not 0 or 1, either
    // object is none, or the pair could not be stored.
    bool Add(int32_t list, HookupServer* oldObject, HookupServer* newObject);

    // The new object of old in the list, marking the pair used; none when
    // old is not in it.
    HookupServer* Find(int32_t list, const HookupServer* oldObject);
    // The same without marking.
    HookupServer* Peek(int32_t list, const HookupServer* oldObject) const;

    // The pairs of a list in the order they were added (empty for a list
    // number other than 0 and 1).
    const std::vector<NodePair>& Pairs(int32_t list) const;

    // Clone marks a node while it copies the nodes it reads from. A node
    // that is reached again before its copy is done sits on a loop of links:
    // Enter answers false for it, so the copy can stop instead of recursing
    // without end. Enter also answers false when out of memory.
    bool Enter(const HookupServer* node);
    void Leave(const HookupServer* node);

    // Producers whose interfaces stay as they are while the map is in use
    // (a copy or paste registers its two documents, whose tweaks change only
    // before and after the nodes are cloned). Their lists are built once per
    // kind and kept, instead of once for every link that is carried over.
    void KeepInterfaces(HookupServer* producer);
    // The kept list of holder's kind of a registered producer, made on
    // first use and owned by the map (none for a producer not registered,
    // or when the producer gives no list). List operations do not depend on
    // the link context, so one list serves every consumer.
    InterfaceList* KeptInterfaces(DataFlow* holder, HookupServer* producer, HookupServer* context);

  private:
    static bool ValidList(int32_t list) { return list == kSameKind || list == kConverted; }

    struct KeptLists {
        // One per interface kind; made on first use.
        std::unique_ptr<InterfaceList> byKind[kInterfaceKindCount];
        bool made[kInterfaceKindCount] = {};
    };
    std::unordered_map<const HookupServer*, KeptLists> kept_;

    std::vector<NodePair> lists_[kListCount];
    std::unordered_map<const HookupServer*, size_t> index_[kListCount];
    std::unordered_set<const HookupServer*> entered_;
};
