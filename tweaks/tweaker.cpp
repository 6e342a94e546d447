/*
 * Keeps tweaks in an ordered vector and ties their lifetime to the hookups in the owner's list.
 * Lookups scan the vector from the front and return pointers the list still owns. Clear,
 * RemoveUnused and the destructor delete through Remove, which drops the owner's hookups with the
 * tweak's id while the tweak still exists. Merge marks the tweaks already here and copies in
 * others; MakeNamesUnique then reads those marks to decide who keeps a shared name and resets
 * them, so it belongs after Merge.
 */
#include "tweaks/tweaker.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "model/control_description.h"
#include "model/hookup_server.h"
#include "model/hookups.h"
#include "model/zeph_node.h"

namespace {

bool NameIs(const QM_Tweak& tweak, const char* name) {
    return name != nullptr && *name != '\0' && tweak.HasName() &&
           std::strcmp(tweak.Name(), name) == 0;
}

// Two tweaks without a name count as sharing it, so a merge does not copy a
// nameless tweak again and again.
bool SameName(const QM_Tweak& a, const QM_Tweak& b) {
    // One named and one nameless tweak differ; only two nameless ones match here.
    if (!a.HasName() || !b.HasName()) {
        return a.HasName() == b.HasName();
    }
    return std::strcmp(a.Name(), b.Name()) == 0;
}

}  // namespace

// Letting the vector destroy the tweaks would leave hookups pointing at them. An owner that is set
// must therefore still be alive here if tweaks remain.
QM_Tweaker::~QM_Tweaker() {
    Clear();
}

// Compares addresses only, so a pointer that is not ours is never dereferenced.
int32_t QM_Tweaker::PositionOf(const QM_Tweak* tweak) const {
    if (tweak == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < tweaks_.size(); ++i) {
        if (tweaks_[i].get() == tweak) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

QM_Tweak* QM_Tweaker::First() const {
    return AtIndex(0);
}

// On an empty list this asks for index -1, which AtIndex answers with none.
QM_Tweak* QM_Tweaker::Last() const {
    return AtIndex(Count() - 1);
}

QM_Tweak* QM_Tweaker::Next(const QM_Tweak* tweak) const {
    const int32_t position = PositionOf(tweak);
    return position < 0 ? nullptr : AtIndex(position + 1);
}

QM_Tweak* QM_Tweaker::FindByName(const char* name) const {
    const int32_t index = IndexOf(name);
    return index < 0 ? nullptr : AtIndex(index);
}

QM_Tweak* QM_Tweaker::FindByNameAndKind(const char* name, int32_t kind) const {
    for (const auto& tweak : tweaks_) {
        if (tweak->Kind() == kind && NameIs(*tweak, name)) {
            return tweak.get();
        }
    }
    return nullptr;
}

QM_Tweak* QM_Tweaker::FindById(int32_t id) const {
    for (const auto& tweak : tweaks_) {
        if (tweak->Id() == id) {
            return tweak.get();
        }
    }
    return nullptr;
}

QM_Tweak* QM_Tweaker::FirstOfKind(int32_t kind) const {
    for (const auto& tweak : tweaks_) {
        if (tweak->Kind() == kind) {
            return tweak.get();
        }
    }
    return nullptr;
}

// A tweak that is not ours gives none; the search does not fall back to the first of the kind.
QM_Tweak* QM_Tweaker::NextOfKind(const QM_Tweak* tweak, int32_t kind) const {
    const int32_t position = PositionOf(tweak);
    if (position < 0) {
        return nullptr;
    }
    for (size_t i = static_cast<size_t>(position) + 1; i < tweaks_.size(); ++i) {
        if (tweaks_[i]->Kind() == kind) {
            return tweaks_[i].get();
        }
    }
    return nullptr;
}

int32_t QM_Tweaker::IndexOf(const char* name) const {
    for (size_t i = 0; i < tweaks_.size(); ++i) {
        if (NameIs(*tweaks_[i], name)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

QM_Tweak* QM_Tweaker::AtIndex(int32_t index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return tweaks_[static_cast<size_t>(index)].get();
}

bool QM_Tweaker::Insert(std::unique_ptr<QM_Tweak> tweak, const QM_Tweak* after) {
    if (tweak == nullptr || PositionOf(tweak.get()) >= 0) {
        if (tweak != nullptr) {
            (void)tweak.release();  // already ours: the list keeps owning it
        }
        return false;
    }
    size_t position = 0;
    // With three tweaks, after at position 1 gives position 2, between the second and the third;
    // an after that is not ours gives 3, the end.
    if (after != nullptr) {
        const int32_t found = PositionOf(after);
        position = found < 0 ? tweaks_.size() : static_cast<size_t>(found) + 1;
    }
    try {
        tweaks_.insert(tweaks_.begin() + static_cast<std::ptrdiff_t>(position), std::move(tweak));
    } catch (const std::bad_alloc&) {
        // The parameter still owns the tweak when the vector cannot grow, so returning deletes it.
        return false;
    }
    return true;
}

// Goes through the whole list, as several hookups can carry the same id, one for each control that
// reads the tweak.
void QM_Tweaker::RemoveOwnerHookups(int32_t id) {
    if (owner_ == nullptr) {
        return;
    }
    Hookup_DF* hookup = owner_->FirstHookup();
    while (hookup != nullptr) {
        // Fetched before the removal, since the hookup may be gone from the list afterwards.
        Hookup_DF* next = owner_->NextHookup(hookup);
        if (hookup->Id() == id) {
            owner_->RemoveHookup(hookup);
        }
        hookup = next;
    }
}

bool QM_Tweaker::OwnerReads(int32_t id) const {
    if (owner_ == nullptr) {
        return false;
    }
    for (Hookup_DF* hookup = owner_->FirstHookup(); hookup != nullptr;
         hookup = owner_->NextHookup(hookup)) {
        if (hookup->Id() == id) {
            return true;
        }
    }
    return false;
}

void QM_Tweaker::Remove(QM_Tweak* tweak) {
    const int32_t position = PositionOf(tweak);
    if (position < 0) {
        return;
    }
    // Ownership moves to a local so that the tweak outlives both its slot in the list and its
    // hookups; it is deleted when the function returns.
    std::unique_ptr<QM_Tweak> doomed = std::move(tweaks_[static_cast<size_t>(position)]);
    tweaks_.erase(tweaks_.begin() + position);
    // The hookups point at the tweak: they go before it does.
    RemoveOwnerHookups(doomed->Id());
}

void QM_Tweaker::Clear() {
    // Remove erases the front slot, so the list shrinks by one on each pass and the loop ends.
    while (!tweaks_.empty()) {
        Remove(tweaks_.front().get());
    }
}

bool QM_Tweaker::Merge(const QM_Tweaker& other) {
    if (&other == this) {
        return true;
    }
    // The marks go on before any copy is added, so they tell the tweaks that were here from the
    // copies inserted below.
    for (const auto& tweak : tweaks_) {
        tweak->SetMerged(true);
    }
    for (const auto& theirs : other.tweaks_) {
        bool present = false;
        // Copies made earlier in this merge are searched too, so a name and kind that occurs twice
        // in the other tweaker is copied once. The same name with another kind is still copied,
        // which leaves a shared name for MakeNamesUnique.
        for (const auto& ours : tweaks_) {
            if (ours->Kind() == theirs->Kind() && SameName(*ours, *theirs)) {
                present = true;
                break;
            }
        }
        if (present) {
            continue;
        }
        std::unique_ptr<QM_Tweak> copy = QM_Tweak::CopyTweak(*theirs);
        if (copy == nullptr || !Insert(std::move(copy), Last())) {
            // Stops at the first failure: copies already inserted stay, and so do the merged
            // marks.
            return false;
        }
    }
    return true;
}

void QM_Tweaker::RemoveUnused() {
    size_t i = 0;
    // The index moves on only when a tweak is kept. If the tweak at 1 is removed, the one from 2
    // slides into 1 and is examined next.
    while (i < tweaks_.size()) {
        if (OwnerReads(tweaks_[i]->Id())) {
            ++i;
        } else {
            Remove(tweaks_[i].get());
        }
    }
}

void QM_Tweaker::MakeNamesUnique() {
    for (size_t t = 0; t < tweaks_.size(); ++t) {
        if (!tweaks_[t]->HasName()) {
            continue;
        }
        std::vector<QM_Tweak*> group;
        std::string shared;
        try {
            shared = tweaks_[t]->Name();
            // Starts at t because a group is settled when its first member is reached; the keeper,
            // met again later, then forms a group of one and is skipped.
            for (size_t i = t; i < tweaks_.size(); ++i) {
                if (tweaks_[i]->HasName() && shared == tweaks_[i]->Name()) {
                    group.push_back(tweaks_[i].get());
                }
            }
        } catch (const std::bad_alloc&) {
            continue;  // names stay as they are
        }
        if (group.size() < 2) {
            continue;
        }
        // The first member is the fallback for a group without merged marks. With three tweaks
        // named "a" of which the second is marked, the second stays "a", the first becomes "a_1"
        // and the third "a_2".
        QM_Tweak* keeper = group.front();
        for (QM_Tweak* member : group) {
            if (member->Merged()) {
                keeper = member;
                break;
            }
        }
        uint32_t counter = 1;
        for (QM_Tweak* member : group) {
            if (member == keeper) {
                continue;
            }
            try {
                const std::string renamed = shared + "_" + std::to_string(counter);
                member->SetName(renamed.c_str());
            } catch (const std::bad_alloc&) {
            }
            // Counts up even when the renaming ran out of memory, so the suffix follows the
            // member's place in the group.
            ++counter;
        }
    }
    for (const auto& tweak : tweaks_) {
        tweak->SetMerged(false);
    }
}

// Asks the node to describe its controls, then looks for a hookup of the owner that has the
// tweak's id and one of those controls as consumer. Running out of memory for the description also
// answers false.
bool QM_Tweaker::IsUsedBy(ZephNode* node, const QM_Tweak* tweak) const {
    if (node == nullptr || tweak == nullptr || owner_ == nullptr) {
        return false;
    }
    ControlDescription* description = nullptr;
    try {
        description =
            new ControlDescription("", node->GetInterfaceServer(), node->GetHookupServer());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The pointer that comes back replaces the one passed in; it is the one read and deleted
    // below.
    description = node->DescribeControls(description);
    if (description == nullptr) {
        return false;
    }
    // A linkable control's handle is its holder: it reads the tweak when one
    // of the owner's hookups with the tweak's id has it as consumer. Only
    // addresses are compared; no handle is used as a holder.
    bool used = false;
    for (Hookup_DF* hookup = owner_->FirstHookup(); hookup != nullptr && !used;
         hookup = owner_->NextHookup(hookup)) {
        // A hookup without a consumer is skipped, as its null pointer would equal the handle of a
        // linkable entry that has none.
        if (hookup->Id() != tweak->Id() || hookup->Consumer() == nullptr) {
            continue;
        }
        for (const ControlDescriptionEntry& entry : description->Entries()) {
            if (entry.linkable && entry.handle == static_cast<void*>(hookup->Consumer())) {
                used = true;
                break;
            }
        }
    }
    delete description;
    return used;
}
