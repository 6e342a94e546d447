/*
 * Gives each tweak its kind, name and id at construction, and translates between kinds and file
 * words. Ids come from one atomic counter shared by the process, so tweaks made on different
 * threads get different ids until it wraps. Both word lookups search one table, so they stay each
 * other's inverse.
 */
#include "tweaks/tweak.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "model/interface_description.h"

namespace {

std::atomic<int32_t> nextId{kFirstTweakInterfaceId};

// Takes the counter's value and moves the counter on.
int32_t TakeId() {
    int32_t id = nextId.load();
    // A failed exchange reloads id with the counter's present value, so the next try works out the
    // successor afresh.
    while (!nextId.compare_exchange_weak(id, QM_Tweak::FollowingId(id))) {
    }
    return id;
}

struct KindWord {
    int32_t kind;
    const char* word;
};

constexpr KindWord kKindWords[] = {
    {kValueInteger, "IF_INT"},   {kValueFloat, "IF_FLOAT"},       {kValueBoolean, "IF_BOOL"},
    {kValueColor, "IF_COLOR"},   {kValuePercent, "IF_PERCENT"},   {kValueBump, "IF_BUMP"},
    {kValueString, "IF_STRING"}, {kValueSampling, "IF_SAMPLING"}, {kValueMapping, "IF_MAPPING"},
};

}  // namespace

QM_Tweak::QM_Tweak(int32_t kind, const char* name) : kind_(kind), id_(TakeId()) {
    if (name != nullptr && *name != '\0') {
        name_.emplace(name);  // may throw; CreateTweak catches it
    }
}

int32_t QM_Tweak::PeekNextId() {
    return nextId.load();
}

int32_t QM_Tweak::FollowingId(int32_t id) {
    // Testing before adding avoids signed overflow: 2147483646 gives 2147483647, which in turn
    // gives kFirstTweakInterfaceId.
    return id >= std::numeric_limits<int32_t>::max() ? kFirstTweakInterfaceId : id + 1;
}

bool QM_Tweak::SetName(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    try {
        // Copying first keeps the old name when memory runs out, and lets text point into name_
        // itself.
        std::string copy(text);
        name_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const char* TweakFileWord(int32_t kind) {
    for (const KindWord& entry : kKindWords) {
        if (entry.kind == kind) {
            return entry.word;
        }
    }
    return nullptr;
}

int32_t TweakKindOfWord(const char* word) {
    if (word == nullptr) {
        return -1;
    }
    for (const KindWord& entry : kKindWords) {
        if (std::strcmp(entry.word, word) == 0) {
            return entry.kind;
        }
    }
    return -1;
}
