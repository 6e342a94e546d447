/*
 * Offers configurable outputs for link tests. Each MakeHookup override hands its kind, the id and
 * a small factory to Make, which decides whether the factory runs; each ListInterfaces override
 * goes through List. Both consult the same table of offered names, but only Make looks at the
 * refused ids, so an output can be found by name and still fail to link.
 */
#pragma once

// A node for link tests: per interface kind, the interfaces a test gives it
// (id and name, names may hold spaces), each reading one value field of the
// node. Ids in refused are listed but their hookups are refused.

#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/hookups.h"
#include "model/interface_description.h"
#include "model/zeph_node.h"
#include "tests/support/test_producer.h"

namespace quintrel_test {

// Tests fill the public fields directly. Hookups receive the address of a value field, so all ids
// of one kind share one value, and the node must stay in place while its hookups are in use. The
// context argument is ignored, so links work with a null context.
class LinkTestNode : public ZephNode {
  public:
    using Names = std::vector<std::pair<int32_t, std::string>>;

    explicit LinkTestNode(int32_t type = KVE_COLOR, int32_t source = kSourceTexture)
        : ZephNode(type, source) {}

    // Gives every kind the interfaces of names.
    void OfferEverywhere(const Names& names) {
        for (Names& kind : offered) {
            kind = names;
        }
    }
    // Returns a reference so that a test can assign or extend the list in place. The kind's number
    // is the index and must lie in 0 to 7.
    Names& Offered(InterfaceKind kind) { return offered[static_cast<int32_t>(kind)]; }

    Names offered[8];
    // Matched by id alone, so an id listed here is refused for every kind.
    std::set<int32_t> refused;

    int32_t intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;
    ColorRGB colorValue;
    float percentValue = 0.0f;
    Vec3 pointValue;

    InterfaceList* ListInterfaces_Int(HookupServer*) override { return List(InterfaceKind::Int); }
    Hookup_DF* MakeHookup_Int(DataFlow* c, int32_t id, HookupServer*) override {
        // The lambda delays the allocation until Make has accepted the id, so a refused or unknown
        // id creates nothing.
        return Make(InterfaceKind::Int, id,
                    [&] { return new (std::nothrow) Hookup_Generic_Int(c, this, id, &intValue); });
    }
    InterfaceList* ListInterfaces_Float(HookupServer*) override {
        return List(InterfaceKind::Float);
    }
    Hookup_DF* MakeHookup_Float(DataFlow* c, int32_t id, HookupServer*) override {
        return Make(InterfaceKind::Float, id, [&] {
            return new (std::nothrow) Hookup_Generic_Float(c, this, id, &floatValue);
        });
    }
    InterfaceList* ListInterfaces_Bool(HookupServer*) override { return List(InterfaceKind::Bool); }
    Hookup_DF* MakeHookup_Bool(DataFlow* c, int32_t id, HookupServer*) override {
        return Make(InterfaceKind::Bool, id,
                    [&] { return new (std::nothrow) TestHookup_Bool(c, this, id, &boolValue); });
    }
    InterfaceList* ListInterfaces_String(HookupServer*) override {
        return List(InterfaceKind::String);
    }
    Hookup_DF* MakeHookup_String(DataFlow* c, int32_t id, HookupServer*) override {
        return Make(InterfaceKind::String, id, [&] {
            return new (std::nothrow) TestHookup_String(c, this, id, &stringValue);
        });
    }
    InterfaceList* ListInterfaces_Color(HookupServer*) override {
        return List(InterfaceKind::Color);
    }
    Hookup_DF* MakeHookup_Color(DataFlow* c, int32_t id, HookupServer*) override {
        return Make(InterfaceKind::Color, id, [&] {
            return new (std::nothrow) Hookup_Generic_Color(c, this, id, &colorValue);
        });
    }
    InterfaceList* ListInterfaces_Percent(HookupServer*) override {
        return List(InterfaceKind::Percent);
    }
    Hookup_DF* MakeHookup_Percent(DataFlow* c, int32_t id, HookupServer*) override {
        return Make(InterfaceKind::Percent, id, [&] {
            return new (std::nothrow) Hookup_Generic_Percent(c, this, id, &percentValue);
        });
    }
    InterfaceList* ListInterfaces_Point(HookupServer*) override {
        return List(InterfaceKind::Point);
    }
    Hookup_DF* MakeHookup_Point(DataFlow* c, int32_t id, HookupServer*) override {
        return Make(InterfaceKind::Point, id, [&] {
            return new (std::nothrow) Hookup_Generic_Point(c, this, id, &pointValue);
        });
    }

  private:
    // Builds a new list that the caller must delete. A kind without names gives an empty list,
    // while null means that an allocation or an append failed.
    InterfaceList* List(InterfaceKind kind) {
        InterfaceList* list = new (std::nothrow) InterfaceList;
        if (list == nullptr) {
            return nullptr;
        }
        for (const auto& [id, name] : Offered(kind)) {
            if (!AppendInterface(list, id, name.c_str())) {
                // A partly filled list is dropped, so the caller gets either all the names or
                // null.
                delete list;
                return nullptr;
            }
        }
        // Hands the list over with the cursor on its first entry, so the caller can start reading
        // at once.
        list->Rewind();
        return list;
    }

    // Checks refusal first, then looks for the id among the offers of this kind. With 0 and 1
    // offered and 1 refused, id 0 gives a hookup, while ids 1 and 2 both give null. The factory
    // runs at most once, even if an id is listed twice.
    template <class New>
    Hookup_DF* Make(InterfaceKind kind, int32_t id, New make) {
        if (refused.count(id) != 0) {
            return nullptr;
        }
        for (const auto& offer : Offered(kind)) {
            if (offer.first == id) {
                return AppendHookup(make());
            }
        }
        return nullptr;
    }
};

}  // namespace quintrel_test
