/*
 * Keeps the hookups that a producer made and routes a holder's request to the operation of its
 * kind. The per-kind operations answer none here, so a producer overrides just the kinds it
 * offers. A hookup enters the list through AppendHookup and leaves it through RemoveHookup or the
 * destructor, and both detach it before deleting it. The two functions at the end turn an
 * InterfaceKind into the matching virtual call.
 */
#include "model/hookup_server.h"

#include <new>

#include "model/hookups.h"

HookupServer::~HookupServer() {
    // Starts again from first_ each time instead of saving the next pointer: deleting a
    // texture-input hookup can make other hookups of this same list go too, as when a node reads
    // its own output.
    while (first_ != nullptr) {
        Hookup_DF* hookup = first_;
        Detach(hookup);
        delete hookup;
    }
}

NodeList* HookupServer::ListInputNodes() {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Int(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Int(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Float(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Float(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Bool(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Bool(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_String(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_String(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Color(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Color(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Percent(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Percent(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Point(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Point(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
InterfaceList* HookupServer::ListInterfaces_Vector(HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::MakeHookup_Vector(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}
Hookup_DF* HookupServer::GetTextureInputHookup(DataFlow*, int32_t, HookupServer*) {
    return nullptr;
}

Hookup_DF* HookupServer::FirstHookup() const {
    return first_;
}

// A loop that removes hookups has to fetch the next one first, because RemoveHookup deletes the
// one it is given.
Hookup_DF* HookupServer::NextHookup(Hookup_DF* hookup) const {
    return hookup != nullptr && hookup->listedBy_ == this ? hookup->next_ : nullptr;
}

// The hookup must be in this list. A side without a neighbour updates first_ or last_ instead.
// With A, B, C in the list, detaching B joins A to C; detaching A makes B first, with no previous.
void HookupServer::Detach(Hookup_DF* hookup) {
    (hookup->previous_ != nullptr ? hookup->previous_->next_ : first_) = hookup->next_;
    (hookup->next_ != nullptr ? hookup->next_->previous_ : last_) = hookup->previous_;
    // With listedBy_ cleared, a RemoveHookup that comes back during the deletion returns at once.
    hookup->listedBy_ = nullptr;
    hookup->previous_ = nullptr;
    hookup->next_ = nullptr;
    --count_;
}

void HookupServer::RemoveHookup(Hookup_DF* hookup) {
    // These tests read the hookup, so the pointer must still refer to a live one. A shared hookup
    // stays because its readers may still use it; it goes with the server.
    if (hookup == nullptr || hookup->Consumer() == nullptr || hookup->listedBy_ != this) {
        return;
    }
    Detach(hookup);
    delete hookup;
}

Hookup_DF* HookupServer::AppendHookup(Hookup_DF* hookup) {
    if (hookup == nullptr) {
        return nullptr;
    }
    if (hookup->listedBy_ == this) {
        return hookup;  // kept once
    }
    if (hookup->listedBy_ != nullptr) {
        return nullptr;  // another server keeps it
    }
    hookup->listedBy_ = this;
    // The old tail is joined before last_ moves on. In an empty list first_ takes the hookup as
    // well, so the two ends are either both set or both null.
    hookup->previous_ = last_;
    (last_ != nullptr ? last_->next_ : first_) = hookup;
    last_ = hookup;
    ++count_;
    return hookup;
}

InterfaceList* ListInterfacesOfKind(HookupServer* producer, InterfaceKind kind,
                                    HookupServer* context) {
    if (producer == nullptr) {
        return nullptr;
    }
    switch (kind) {
        case InterfaceKind::Int:
            return producer->ListInterfaces_Int(context);
        case InterfaceKind::Float:
            return producer->ListInterfaces_Float(context);
        case InterfaceKind::Bool:
            return producer->ListInterfaces_Bool(context);
        case InterfaceKind::String:
            return producer->ListInterfaces_String(context);
        case InterfaceKind::Color:
            return producer->ListInterfaces_Color(context);
        case InterfaceKind::Percent:
            return producer->ListInterfaces_Percent(context);
        case InterfaceKind::Point:
            return producer->ListInterfaces_Point(context);
        case InterfaceKind::Vector:
            return producer->ListInterfaces_Vector(context);
    }
    return nullptr;
}

Hookup_DF* MakeHookupOfKind(HookupServer* producer, InterfaceKind kind, DataFlow* consumer,
                            int32_t id, HookupServer* context) {
    if (producer == nullptr) {
        return nullptr;
    }
    // The kind must be the consumer's own, since a holder's getter casts its hookup to that kind's
    // middle class without a check. The id has a meaning only within the kind.
    switch (kind) {
        case InterfaceKind::Int:
            return producer->MakeHookup_Int(consumer, id, context);
        case InterfaceKind::Float:
            return producer->MakeHookup_Float(consumer, id, context);
        case InterfaceKind::Bool:
            return producer->MakeHookup_Bool(consumer, id, context);
        case InterfaceKind::String:
            return producer->MakeHookup_String(consumer, id, context);
        case InterfaceKind::Color:
            return producer->MakeHookup_Color(consumer, id, context);
        case InterfaceKind::Percent:
            return producer->MakeHookup_Percent(consumer, id, context);
        case InterfaceKind::Point:
            return producer->MakeHookup_Point(consumer, id, context);
        case InterfaceKind::Vector:
            return producer->MakeHookup_Vector(consumer, id, context);
    }
    return nullptr;
}
