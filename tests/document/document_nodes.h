#pragma once

// Helpers for the document tests: tweaks added to a document (and, through
// link_by_name.h, links made by interface name the way a file's links are).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "document/torvelle.h"
#include "tests/support/link_by_name.h"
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

}  // namespace quintrel_test
