#pragma once

#include <cstdint>

struct MessageRecord;

// The report scope that brackets every block read, write or copy. A clean
// block leaves nothing in the shared message list; a block with problems
// leaves its opening record ("Starting Read: " and so on) followed by the
// problem records, which tells the reader of the list where each arose.
class BlockReport {
  public:
    enum Operation : int32_t { kRead = 0, kWrite = 1, kCopy = 2 };

    // Longest opening detail kept.
    static constexpr int kOpeningLength = 50;

    // Posts the opening record (level 3, code 7 for a write and 6 otherwise):
    // "Starting Read: ", "Starting Write: " or "Starting Clone: ", the label
    // and, when index is 0 or more, the index, cut to 50 characters. Stores
    // the current group in *statusWord (none when null). Returns the post's
    // status (2 when the record could not be made).
    int32_t Open(int32_t operation, int32_t* statusWord, const char* label, int32_t index);

    // The same for an object that keeps its own status word (a StreamServer):
    // the scope needs only the word, not the object.
    template <typename Target>
    int32_t Open(int32_t operation, Target* target, const char* label, int32_t index) {
        return Open(operation, target != nullptr ? target->StatusWordSlot() : nullptr, label,
                    index);
    }

    // A non-zero status counts as one failure.
    void Count(int32_t status) {
        if (status != 0) {
            ++failures_;
        }
    }

    // With failures: the group of the opening record, and everything stays
    // in the list (2 when the opening record could not be made). Without:
    // removes the opening record, clears the status word, returns 0.
    int32_t Close();

    int32_t Failures() const { return failures_; }

  private:
    int32_t* statusWord_ = nullptr;
    uint32_t group_ = 0;
    uint32_t sequence_ = 0;
    bool opened_ = false;
    int32_t failures_ = 0;
};

// True for the opening record of a report scope ("Starting Read: " and so
// on), which says where the problems after it arose and is no problem itself.
bool IsScopeOpening(const MessageRecord& record);
