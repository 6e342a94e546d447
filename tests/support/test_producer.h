/*
 * Plays the producing end of a data link, so that code which lists interfaces and links to them
 * can run without a real document. Each kind has a lister, which starts from the list built by
 * Two, and a maker, which turns an id from that list into a hookup on the matching member. New
 * hookups pass through Keep, which hands them to the base class and counts them in made. The
 * makers give out addresses of the producer's own fields, so the producer has to outlive its
 * hookups, and a test can set a field after linking.
 */
#pragma once

// A small producer for tests: per kind, two interfaces "First" (id 0) and
// "Second" (id 1) that read the public fields below, and on the float kind a
// shared interface "Shared" (id 7) made once, without a consumer, like the
// document's trigger hookups. Header-only.

#include <cstdint>
#include <new>
#include <string>

#include "model/dataflow.h"
#include "model/hookup_server.h"
#include "model/hookups.h"
#include "model/interface_description.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

namespace quintrel_test {

// Holds the address of the flag, not its value, so a change made after linking shows at the next
// GetValue.
class TestHookup_Bool : public Hookup_DFbool {
  public:
    TestHookup_Bool(DataFlow* consumer, HookupServer* producer, int32_t id, const bool* source)
        : Hookup_DFbool(consumer, producer, id), source_(source) {}
    bool GetValue() override { return *source_; }

  private:
    const bool* source_;
};

// The text handed out points into the producer's own string, so it is good only until that string
// is changed or destroyed.
class TestHookup_String : public Hookup_DFstring {
  public:
    TestHookup_String(DataFlow* consumer, HookupServer* producer, int32_t id,
                      const std::string* source)
        : Hookup_DFstring(consumer, producer, id), source_(source) {}
    // The empty text counts as no text.
    const char* GetValue() override { return source_->empty() ? nullptr : source_->c_str(); }

  private:
    const std::string* source_;
};

class TestProducer : public HookupServer {
  public:
    // Lies outside the ids that Valid accepts, which is why MakeHookup_Float looks for it first.
    static constexpr int32_t kSharedId = 7;

    int32_t ints[2] = {0, 0};
    float floats[2] = {0.0f, 0.0f};
    bool bools[2] = {false, false};
    std::string strings[2];
    ColorRGB colors[2];
    float percents[2] = {0.0f, 0.0f};
    Vec3 points[2];
    Vec3 vectors[2];
    float shared = 0.0f;

    // How many hookups the makers have built.
    int32_t made = 0;

    InterfaceList* ListInterfaces_Int(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_Int(DataFlow* consumer, int32_t id, HookupServer*) override {
        // The id doubles as the array index, so the range check must come before &ints[id]: id 2
        // gives nullptr, not an address past the end. The other makers follow the same pattern.
        return Valid(id)
                   ? Keep(new (std::nothrow) Hookup_Generic_Int(consumer, this, id, &ints[id]))
                   : nullptr;
    }
    InterfaceList* ListInterfaces_Float(HookupServer*) override {
        InterfaceList* list = Two();
        // If the third entry cannot be added, the whole list is deleted, so the caller gets either
        // all three interfaces or nullptr.
        if (list != nullptr && !AppendInterface(list, kSharedId, "Shared")) {
            delete list;
            return nullptr;
        }
        if (list != nullptr) {
            // Two rewound the list before "Shared" was appended, so it is rewound again after the
            // last append.
            list->Rewind();
        }
        return list;
    }
    Hookup_DF* MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer*) override {
        if (id == kSharedId) {
            // The first request builds the hookup and later ones return the same pointer,
            // whichever consumer asks. If Keep gave nullptr, the member stays null and the next
            // request tries again.
            if (sharedHookup_ == nullptr) {
                sharedHookup_ =
                    Keep(new (std::nothrow) Hookup_Generic_Float(nullptr, this, id, &shared));
            }
            return sharedHookup_;
        }
        return Valid(id)
                   ? Keep(new (std::nothrow) Hookup_Generic_Float(consumer, this, id, &floats[id]))
                   : nullptr;
    }
    InterfaceList* ListInterfaces_Bool(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_Bool(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Valid(id) ? Keep(new (std::nothrow) TestHookup_Bool(consumer, this, id, &bools[id]))
                         : nullptr;
    }
    InterfaceList* ListInterfaces_String(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_String(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Valid(id)
                   ? Keep(new (std::nothrow) TestHookup_String(consumer, this, id, &strings[id]))
                   : nullptr;
    }
    InterfaceList* ListInterfaces_Color(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Valid(id)
                   ? Keep(new (std::nothrow) Hookup_Generic_Color(consumer, this, id, &colors[id]))
                   : nullptr;
    }
    InterfaceList* ListInterfaces_Percent(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Valid(id) ? Keep(new (std::nothrow)
                                    Hookup_Generic_Percent(consumer, this, id, &percents[id]))
                         : nullptr;
    }
    InterfaceList* ListInterfaces_Point(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Valid(id)
                   ? Keep(new (std::nothrow) Hookup_Generic_Point(consumer, this, id, &points[id]))
                   : nullptr;
    }
    InterfaceList* ListInterfaces_Vector(HookupServer*) override { return Two(); }
    Hookup_DF* MakeHookup_Vector(DataFlow* consumer, int32_t id, HookupServer*) override {
        return Valid(id)
                   ? Keep(new (std::nothrow) Hookup_Generic_Vec3(consumer, this, id, &vectors[id]))
                   : nullptr;
    }

  private:
    static bool Valid(int32_t id) { return id == 0 || id == 1; }

    // Gives a new list that the caller must delete, or nullptr when any step fails.
    static InterfaceList* Two() {
        InterfaceList* list = new (std::nothrow) InterfaceList;
        if (list == nullptr) {
            return nullptr;
        }
        if (!AppendInterface(list, 0, "First") || !AppendInterface(list, 1, "Second")) {
            delete list;
            return nullptr;
        }
        list->Rewind();
        return list;
    }

    // Counts only what AppendHookup accepted. Making int ids 0 and 1 and then asking twice for the
    // shared float leaves made at 3, since the second shared request never gets here.
    Hookup_DF* Keep(Hookup_DF* hookup) {
        Hookup_DF* kept = AppendHookup(hookup);
        if (kept != nullptr) {
            ++made;
        }
        return kept;
    }

    Hookup_DF* sharedHookup_ = nullptr;
};

}  // namespace quintrel_test
