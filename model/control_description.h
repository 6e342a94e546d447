#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/korb_list.h"

class HookupServer;
class InterfaceServer;

// One control of a node as shown to the tweak machinery and the engine's
// callers. The handle points at the control's storage (a holder for a
// linkable control, a plain value otherwise, the node's own transform for
// kind 7); it belongs to the node.
struct ControlDescriptionEntry {
    std::string name;
    void* handle = nullptr;
    int32_t kind = 0;  // a value kind (kValueInteger ... kValueSpline)
    int32_t layoutId = -1;
    bool linkable = false;
    bool descriptionFlag = false;
    bool enabled = true;
    float minimum = 0.0f;
    float maximum = 0.0f;
    uint32_t flags = 0;
};

// The entry's range on the scale its value is written and read in, for
// listings: a percent value is a fraction 0 to 1 whatever the entry's range
// (the range only maps the fraction onto the holder's units), every other
// kind shows the entry's own range.
void ShownRange(const ControlDescriptionEntry& entry, float* minimum, float* maximum);

// The controls of one node, in the node's order, with the node's two facets.
// Whoever receives one from DescribeControls owns it.
class ControlDescription {
  public:
    ControlDescription(std::string name, InterfaceServer* interfaceFacet,
                       HookupServer* hookupFacet);
    ControlDescription(const ControlDescription&) = delete;
    ControlDescription& operator=(const ControlDescription&) = delete;

    const std::string& Name() const { return name_; }
    InterfaceServer* InterfaceFacet() const { return interfaceFacet_; }
    HookupServer* HookupFacet() const { return hookupFacet_; }

    // Appends a copy of the entry; an entry whose minimum equals its maximum
    // gets the default range of its kind. False when out of memory.
    bool AddEntry(const ControlDescriptionEntry& entry);

    int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
    // The entry at index, or none out of range.
    ControlDescriptionEntry* Entry(int32_t index);
    const std::vector<ControlDescriptionEntry>& Entries() const { return entries_; }

    // For the consumers of a description: a list of entry indexes to walk
    // and a current index (-1 when none is chosen).
    KORB_LLlist<int32_t>& CursorList() { return cursorList_; }
    int32_t CurrentIndex() const { return currentIndex_; }
    void SetCurrentIndex(int32_t index) { currentIndex_ = index; }

    // The range a kind falls back to when an entry gives none.
    static void DefaultRange(int32_t kind, float* minimum, float* maximum);

  private:
    std::string name_;
    InterfaceServer* interfaceFacet_;
    HookupServer* hookupFacet_;
    std::vector<ControlDescriptionEntry> entries_;
    KORB_LLlist<int32_t> cursorList_;
    int32_t currentIndex_ = -1;
};
