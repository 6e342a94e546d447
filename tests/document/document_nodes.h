#pragma once

// Helpers for the document tests: tweaks added to a document, and links made
// by interface name the way a file's links are.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "document/torvelle.h"
#include "model/dataflow.h"
#include "model/interface_description.h"
#include "model/zeph_node.h"
#include "tweaks/tweak.h"
#include "tweaks/tweak_classes.h"

namespace quintrel_test {

// Adds a tweak of that kind at the end of the document's tweaker.
template <class TweakClass>
TweakClass* AddTweak(Torvelle& document, const char* name) {
    std::unique_ptr<QM_Tweak> tweak = QM_Tweak::CreateTweak(name, TweakClass::kKind);
    auto* kept = TweakAs<TweakClass>(tweak.get());
    EXPECT_TRUE(document.Tweaker().Insert(std::move(tweak), document.Tweaker().Last()));
    return kept;
}

// Links the holder of consumer to the producer's interface of that name;
// the id it linked to, or -1.
inline int32_t LinkByName(DataFlow& holder, ZephNode& consumer, HookupServer& producer,
                          const char* name) {
    std::unique_ptr<InterfaceList> list(holder.ListInterfaces(&producer, consumer.LinkContext()));
    if (list == nullptr) {
        return -1;
    }
    const InterfaceDescription* found = FindInterfaceByName(list.get(), name);
    if (found == nullptr) {
        return -1;
    }
    const int32_t id = found->id;
    return holder.Link(&producer, id, consumer.LinkContext()) == 0 && holder.IsLinked() ? id : -1;
}

}  // namespace quintrel_test
