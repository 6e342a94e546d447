#pragma once

#include <cstdint>

#include "model/interface_description.h"
#include "model/korb_list.h"
#include "model/qserver.h"

class DataFlow;
class Hookup_DF;
class HookupServer;
class ZephNode;

// A list of producers, as ListInputNodes hands it out (caller owns it).
using NodeList = KORB_LLlist<HookupServer*>;

// The facet that publishes typed output interfaces, makes hookups to them
// and owns every hookup it made. Interface ids are numbered per kind.
// List operations hand out a new list (caller owns it, cursor rewound) or
// none; makers append the new hookup to this object's list and return it, or
// return none for an id they do not offer.
class HookupServer : public QServer {
  public:
    HookupServer* GetHookupServer() override { return this; }

    HookupServer(const HookupServer&) = delete;
    HookupServer& operator=(const HookupServer&) = delete;

    // Deletes every hookup of the list, each removed from the list first, so
    // the consumers that unlink while it goes find nothing left to remove.
    virtual ~HookupServer();
    // This object as a node of the graph, or none (a tweak, the tweaker, a
    // trigger bank): a virtual call where a cast would pay for RTTI at every
    // sample.
    virtual ZephNode* AsNode() { return nullptr; }
    // The producers that this object's linked inputs read from.
    virtual NodeList* ListInputNodes();
    virtual InterfaceList* ListInterfaces_Int(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Int(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_Float(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_Bool(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Bool(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_String(HookupServer* context);
    virtual Hookup_DF* MakeHookup_String(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_Color(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_Percent(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_Point(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer* context);
    virtual InterfaceList* ListInterfaces_Vector(HookupServer* context);
    virtual Hookup_DF* MakeHookup_Vector(DataFlow* consumer, int32_t id, HookupServer* context);
    // The hookup through which producers reach this node's current sample.
    virtual Hookup_DF* GetTextureInputHookup(DataFlow* consumer, int32_t id, HookupServer* context);

    // The first hookup of the list, or none.
    Hookup_DF* FirstHookup() const;
    // The hookup after the given one; none at the end or when it is not ours.
    Hookup_DF* NextHookup(Hookup_DF* hookup) const;
    // Removes and deletes a hookup of ours. A hookup without a recorded
    // consumer (a shared one) stays; one that is not in the list is left
    // alone, so nothing is deleted twice.
    void RemoveHookup(Hookup_DF* hookup);
    // Takes ownership of a new hookup and appends it. Returns it, or none
    // (after deleting it) when it cannot be kept; none in gives none out.
    Hookup_DF* AppendHookup(Hookup_DF* hookup);
    int32_t HookupCount() const { return count_; }

  protected:
    HookupServer() = default;

  private:
    // Takes a hookup of ours off the list without deleting it.
    void Detach(Hookup_DF* hookup);

    // Owned, in creation order. The list runs through the hookups
    // themselves (each knows the list it is in), so appending allocates
    // nothing and finding, stepping past and removing one hookup does not
    // walk the list: a document holds several hookups per node of its graph.
    Hookup_DF* first_ = nullptr;
    Hookup_DF* last_ = nullptr;
    int32_t count_ = 0;
};

// The list operation of one kind on a producer (none without a producer).
InterfaceList* ListInterfacesOfKind(HookupServer* producer, InterfaceKind kind,
                                    HookupServer* context);
// The maker of one kind on a producer (none without a producer).
Hookup_DF* MakeHookupOfKind(HookupServer* producer, InterfaceKind kind, DataFlow* consumer,
                            int32_t id, HookupServer* context);
