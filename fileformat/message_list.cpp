/*
 * Holds the records of a process-wide list in two containers: finished records, and compact
 * held-back ones that were posted after all the finished ones. An ordinary post, and each reader
 * of records, first turns the held-back ones into finished records, which keeps posting order.
 * Remove can drop a held-back record before any strings are built for it. Groups and sequences
 * number both kinds alike, and the free functions forward to the shared list, with a fallback
 * result when there is none.
 */
#include "fileformat/message_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "fileformat/line_position.h"

namespace {

// A plain pointer, not a static object: posts that come during the
// destruction of other statics find no list instead of a destroyed one.
MessageList* gShared = nullptr;
// Tells Shared that the list has been destroyed, since its one-time creation does not run again.
bool gEnded = false;

void DestroyShared() {
    delete gShared;
    gShared = nullptr;
    gEnded = true;
}

bool CreateShared() {
    gShared = new (std::nothrow) MessageList;
    if (gShared == nullptr) {
        return false;
    }
    // When the clean-up cannot be arranged the list simply lives to the end.
    (void)std::atexit(DestroyShared);
    return true;
}

}  // namespace

MessageList* MessageList::Shared() {
    // The static initialiser runs CreateShared once, so a failed creation is final and later calls
    // return null as well.
    static const bool created = CreateShared();
    (void)created;
    return gEnded ? nullptr : gShared;
}

bool MessageList::EnsureShared() {
    return Shared() != nullptr;
}

const char* MessageList::CodeText(int32_t code) {
    switch (code) {
        case kCodeRead:
            return "An error was encountered reading from a file";
        case kCodeWrite:
            return "An error was encountered writing to a file";
        default:
            return "An unknown error was encountered";
    }
}

// The code is ignored: all codes share the error level.
int32_t MessageList::CodeLevel(int32_t) {
    return kLevelError;
}

uint32_t MessageList::BeginGroup() {
    currentGroup_ = nextGroup_;
    // Group numbers travel as positive read statuses; start over rather
    // than wrap into the negative range or onto 0 and 2.
    if (nextGroup_ >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        // After group 2147483647 has been handed out the next is 3 again, so a number may then
        // name records of two different groups. Remove needs to know that, hence the flag.
        nextGroup_ = kFirstGroup;
        wrapped_ = true;
    } else {
        ++nextGroup_;
    }
    currentSequence_ = 0;
    return currentGroup_;
}

int32_t MessageList::Post(int32_t code, std::string_view detail) {
    return PostAt(code, CodeLevel(code), CodeText(code), detail);
}

int32_t MessageList::PostAt(int32_t code, int32_t level, std::string_view text,
                            std::string_view detail) {
    // The first group is 3, so the value returned below cannot be the clean status 0.
    if (currentGroup_ == 0) {
        BeginGroup();
    }
    // Held-back records are older than this one and must enter the list first. If they cannot be
    // made, this post fails too, rather than overtake them.
    if (!MakeHeldBack()) {
        return kStatusFatal;
    }
    try {
        MessageRecord record;
        record.group = currentGroup_;
        // The counter itself moves on only after the record is in the list, so a failed post
        // leaves no gap in the sequence.
        record.sequence = currentSequence_ + 1;
        record.code = code;
        record.level = level;
        record.text.assign(text);
        record.detail.assign(detail);
        record.time = std::time(nullptr);
        // Only errors carry a line; a warning such as a scope's opening gets 0.
        record.line = level == kLevelError ? CurrentLine() : 0;
        records_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    ++currentSequence_;
    ++postedCount_;
    // The cast keeps the value positive, because BeginGroup stays within the int32_t range.
    return static_cast<int32_t>(currentGroup_);
}

int32_t MessageList::PostHeldBack(int32_t code, int32_t level, std::string_view text,
                                  uint32_t* sequence) {
    if (currentGroup_ == 0) {
        BeginGroup();
    }
    try {
        // Growing the vector is the one step here that can run out of memory, and it leaves the
        // vector as it was. The text goes into the entry's own array, so filling it allocates
        // nothing.
        HeldBack& held = heldBack_.emplace_back();
        held.group = currentGroup_;
        held.sequence = currentSequence_ + 1;
        held.code = code;
        held.level = level;
        held.time = std::time(nullptr);
        held.line = level == kLevelError ? CurrentLine() : 0;
        // Longer text is cut to 64 characters, and the length is stored because no terminating
        // zero is added.
        held.length = std::min(text.size(), kHeldBackLength);
        text.copy(held.text, held.length);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    ++currentSequence_;
    ++postedCount_;
    if (sequence != nullptr) {
        *sequence = currentSequence_;
    }
    return static_cast<int32_t>(currentGroup_);
}

bool MessageList::MakeHeldBack() const {
    // Counts the entries already moved into records_, so that a failure part way can be resumed.
    size_t made = 0;
    try {
        for (; made < heldBack_.size(); ++made) {
            const HeldBack& held = heldBack_[made];
            MessageRecord record;
            record.group = held.group;
            record.sequence = held.sequence;
            record.code = held.code;
            record.level = held.level;
            record.text.assign(held.text, held.length);
            record.detail = record.text;
            record.time = held.time;
            record.line = held.line;
            records_.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        // If the third of three entries fails, made is 2: the first two are dropped here because
        // they are already in records_, and the third waits for the next attempt. Without this
        // they would be made twice.
        heldBack_.erase(heldBack_.begin(), heldBack_.begin() + static_cast<std::ptrdiff_t>(made));
        return false;
    }
    // Clearing a vector keeps its capacity, so later openings can reuse the storage.
    heldBack_.clear();
    return true;
}

int32_t MessageList::Remove(uint32_t group, uint32_t sequence) {
    int32_t removed = 0;
    // Held-back records go without being made: they follow every record
    // made, so the order of what stays is the same.
    for (auto it = heldBack_.begin(); it != heldBack_.end();) {
        // Sequence 0 stands for the whole group; real sequences start at 1.
        if (it->group == group && (sequence == 0 || it->sequence == sequence)) {
            it = heldBack_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    if (removed != 0 && sequence != 0 && !wrapped_) {
        return removed;  // (group, sequence) names one record until groups wrap
    }
    // Reached for a whole group, for a record not found among the held-back ones, or once group
    // numbers have started over and the same pair may occur again here.
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->group == group && (sequence == 0 || it->sequence == sequence)) {
            it = records_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

std::vector<MessageRecord> MessageList::Select(uint32_t group) const {
    // Done first so that openings still held back appear in the copy at their place.
    MakeHeldBack();
    std::vector<MessageRecord> selected;
    for (const MessageRecord& record : records_) {
        if (record.group == group) {
            selected.push_back(record);
        }
    }
    return selected;
}

const MessageRecord* MessageList::Last() const {
    MakeHeldBack();
    // The address survives later posts, because std::list does not move its elements when it
    // grows.
    return records_.empty() ? nullptr : &records_.back();
}

uint32_t BeginGroup() {
    MessageList* list = MessageList::Shared();
    // Real groups start at 3, so 0 tells the caller that there is no list.
    return list != nullptr ? list->BeginGroup() : 0;
}

int32_t PostMessage(int32_t code, std::string_view detail) {
    MessageList* list = MessageList::Shared();
    return list != nullptr ? list->Post(code, detail) : kStatusFatal;
}

int32_t PostMessageAt(int32_t code, int32_t level, std::string_view text, std::string_view detail) {
    MessageList* list = MessageList::Shared();
    return list != nullptr ? list->PostAt(code, level, text, detail) : kStatusFatal;
}

int32_t RemoveMessages(uint32_t group, uint32_t sequence) {
    MessageList* list = MessageList::Shared();
    // With no list there is nothing to remove, so the count is 0 rather than an error status.
    return list != nullptr ? list->Remove(group, sequence) : 0;
}

std::vector<MessageRecord> SelectGroup(uint32_t group) {
    MessageList* list = MessageList::Shared();
    return list != nullptr ? list->Select(group) : std::vector<MessageRecord>{};
}

const MessageRecord* LastMessage() {
    MessageList* list = MessageList::Shared();
    return list != nullptr ? list->Last() : nullptr;
}
