/*
 * Creates, names, numbers and copies tweaks, and translates between tweak kinds and their file
 * words. CreateTweak picks the class for a kind, and the base constructor stores the name and
 * takes an id from one atomic counter shared by the whole process. CopyTweak goes through
 * CreateTweak first and then copies the value, so a copy never shares its source's id. Lack of
 * memory ends as a null pointer or false in these functions, not as an exception.
 */
#include "tweaks/tweak.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "model/interface_description.h"
#include "tweaks/tweak_classes.h"

namespace {

std::atomic<int32_t> nextId{kFirstTweakInterfaceId};

// Takes the counter's value and moves the counter on.
int32_t TakeId() {
    int32_t id = nextId.load();
    // A failed exchange loads the counter's present value into id, so each retry works out its
    // step from fresh data. Two threads therefore cannot take the same step of the counter.
    while (!nextId.compare_exchange_weak(id, QM_Tweak::FollowingId(id))) {
    }
    return id;
}

struct KindWord {
    int32_t kind;
    const char* word;
};

// Searched in both directions, by kind and by word, so each kind and each word may stand here only
// once.
constexpr KindWord kKindWords[] = {
    {kValueInteger, "IF_INT"},   {kValueFloat, "IF_FLOAT"},       {kValueBoolean, "IF_BOOL"},
    {kValueColor, "IF_COLOR"},   {kValuePercent, "IF_PERCENT"},   {kValueBump, "IF_BUMP"},
    {kValueString, "IF_STRING"}, {kValueSampling, "IF_SAMPLING"}, {kValueMapping, "IF_MAPPING"},
};

}  // namespace

// The id is taken before the name is copied, so a name that throws still uses up an id and leaves
// a gap.
QM_Tweak::QM_Tweak(int32_t kind, const char* name) : kind_(kind), id_(TakeId()) {
    if (name != nullptr && *name != '\0') {
        name_.emplace(name);  // may throw; CreateTweak catches it
    }
}

int32_t QM_Tweak::PeekNextId() {
    return nextId.load();
}

int32_t QM_Tweak::FollowingId(int32_t id) {
    return id >= std::numeric_limits<int32_t>::max() ? kFirstTweakInterfaceId : id + 1;
}

bool QM_Tweak::SetName(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    // The copy is built before name_ is touched, so a failed allocation leaves the old name whole.
    // It also lets text point into the present name.
    try {
        std::string copy(text);
        name_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::unique_ptr<QM_Tweak> QM_Tweak::CreateTweak(const char* name, int32_t kind) {
    if (name == nullptr) {
        return nullptr;
    }
    try {
        switch (kind) {
            case kValueInteger:
                return std::make_unique<QM_Tweak_Int>(name);
            case kValueFloat:
                return std::make_unique<QM_Tweak_Float>(name);
            case kValueBoolean:
                return std::make_unique<QM_Tweak_Bool>(name);
            case kValueColor:
                return std::make_unique<QM_Tweak_Color>(name);
            case kValuePercent:
                return std::make_unique<QM_Tweak_Percent>(name);
            case kValueBump:
                return std::make_unique<QM_Tweak_Bump>(name);
            case kValueString:
                return std::make_unique<QM_Tweak_String>(name);
            case kValueSampling:
                return std::make_unique<QM_Tweak_Sampling>(name);
            case kValueMapping:
                return std::make_unique<QM_Tweak_Mapping>(name);
            default:
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<QM_Tweak> QM_Tweak::CopyTweak(const QM_Tweak& tweak) {
    // A tweak without a name passes an empty string, because CreateTweak refuses null while the
    // constructor turns an empty name into none.
    std::unique_ptr<QM_Tweak> copy = CreateTweak(tweak.HasName() ? tweak.Name() : "", tweak.Kind());
    if (copy == nullptr) {
        return nullptr;
    }
    try {
        // Both tweaks have the same kind here, so the kind test inside CopyValue passes. If the
        // copying throws, the new tweak is freed on return.
        copy->CopyValue(tweak);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return copy;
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
