#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// The process-wide list in which every reading, writing and copying problem
// is recorded. Readers post and go on; whether a file is acceptable is judged
// afterwards from the levels of the records of its group.
//
// The list has no lock of its own: documents are read, written and copied
// one at a time under the engine's global lock.

inline constexpr int32_t kCodeRead = 6;   // reading, and in-memory copies
inline constexpr int32_t kCodeWrite = 7;  // writing
inline constexpr int32_t kLevelError = 2;
inline constexpr int32_t kLevelWarning = 3;

// Read status: 0 nothing reported, 2 fatal, otherwise a message group (3 up).
inline constexpr int32_t kStatusClean = 0;
inline constexpr int32_t kStatusFatal = 2;
inline constexpr uint32_t kFirstGroup = 3;

struct MessageRecord {
    uint32_t group = 0;
    uint32_t sequence = 0;  // from 1 within its group
    int32_t code = 0;
    int32_t level = 0;
    std::string text;
    std::string detail;
    std::time_t time = 0;
    int64_t line = 0;  // an error's line in the file being read, 0 when none
};

class MessageList {
  public:
    // The shared list, created on first use and destroyed at process exit.
    // None when it could not be created or is already gone.
    static MessageList* Shared();
    // For the engine's start-up: true when the shared list exists.
    static bool EnsureShared();

    // Opens a new group: the next group number becomes current and sequences
    // start again at 1. Returns the new group.
    uint32_t BeginGroup();

    // Posts with the code's own text and default level.
    int32_t Post(int32_t code, std::string_view detail);
    // Posts with a caller's level and text.
    int32_t PostAt(int32_t code, int32_t level, std::string_view text, std::string_view detail);
    // Posts a record whose text and detail are both text (cut to
    // kHeldBackLength), but makes it only when another record is posted or
    // the list is looked at: a report scope's opening is removed again at
    // once when its block is clean, which is nearly always. Group, sequence,
    // time and order are those of an ordinary post made now; *sequence
    // receives the record's. Returns what PostAt would.
    int32_t PostHeldBack(int32_t code, int32_t level, std::string_view text, uint32_t* sequence);

    // Removes the record (group, sequence), or the whole group when sequence
    // is 0. Returns how many records went.
    int32_t Remove(uint32_t group, uint32_t sequence);
    // A copy of the group's records in posting order.
    std::vector<MessageRecord> Select(uint32_t group) const;
    // The most recent record still held, or none.
    const MessageRecord* Last() const;

    uint32_t CurrentGroup() const { return currentGroup_; }
    uint32_t NextGroup() const { return nextGroup_; }
    uint32_t CurrentSequence() const { return currentSequence_; }
    uint64_t PostedCount() const { return postedCount_; }
    uint64_t HeldCount() const {
        MakeHeldBack();
        return records_.size();
    }

    static constexpr size_t kHeldBackLength = 64;

    // The text and default level of a code; codes other than 6 and 7 get a
    // generic text at level 2.
    static const char* CodeText(int32_t code);
    static int32_t CodeLevel(int32_t code);

  private:
    struct HeldBack {
        uint32_t group = 0;
        uint32_t sequence = 0;
        int32_t code = 0;
        int32_t level = 0;
        std::time_t time = 0;
        int64_t line = 0;
        size_t length = 0;
        char text[kHeldBackLength] = {};
    };

    // Makes the held-back records, in posting order, ahead of anything that
    // reads the list or posts after them. False when memory ran out (those
    // not made stay held back).
    bool MakeHeldBack() const;

    // Mutable so that the readers can make the held-back records first.
    mutable std::list<MessageRecord> records_;
    mutable std::vector<HeldBack> heldBack_;
    uint32_t currentGroup_ = 0;  // 0 until the first group is begun
    uint32_t nextGroup_ = kFirstGroup;
    uint32_t currentSequence_ = 0;
    uint64_t postedCount_ = 0;
    bool wrapped_ = false;  // group numbers have started over
};

// Free functions over the shared list. A post returns the current group
// number, or 2 (fatal) when no record can be made. A post made before any
// group was begun opens one first, so that a reported problem never comes
// back as status 0.
uint32_t BeginGroup();
int32_t PostMessage(int32_t code, std::string_view detail);
int32_t PostMessageAt(int32_t code, int32_t level, std::string_view text, std::string_view detail);
int32_t RemoveMessages(uint32_t group, uint32_t sequence);
// A new list of the group's records, owned by the caller. May throw
// std::bad_alloc; callers behind the engine interface catch it.
std::vector<MessageRecord> SelectGroup(uint32_t group);
// The most recent record, or none; valid until it is removed.
const MessageRecord* LastMessage();
