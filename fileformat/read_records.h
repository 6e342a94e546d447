#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileformat/message_list.h"

// One problem that a reader recorded: its level (kLevelError or
// kLevelWarning), its text and the line of the file it arose on (0 when it
// is about the file as a whole).
struct ReadProblem {
    int32_t level = kLevelError;
    std::string text;
    int64_t line = 0;

    friend bool operator==(const ReadProblem&, const ReadProblem&) = default;
};

// Everything one read left in the shared message list, taken out of it, and
// the judgement made from it. A read is judged by its records, not by its
// status: a block may report an error and still return 0 (a component
// node's entry does), so the status alone would let an error pass.
//
// Made before the read and used after it, under the lock that guards the
// shared list.
class ReadRecords {
  public:
    // Remembers the first group that the read will open.
    ReadRecords();

    // Moves the records of every group opened since construction, and of
    // the status group, out of the shared list. May throw std::bad_alloc.
    void Take(int32_t status);

    // A fatal status counts as one error, and every record that is not a
    // warning as one more.
    int32_t Errors() const;

    // The records in posting order, the openings of the report scopes
    // ("Starting Read: " ...) among them.
    const std::vector<MessageRecord>& Records() const { return records_; }

    // The problems alone: the records without the scope openings, the
    // detail as text (the code's text when there is no detail).
    std::vector<ReadProblem> Problems() const;

  private:
    uint32_t firstGroup_ = 0;
    int32_t status_ = kStatusClean;
    std::vector<MessageRecord> records_;
};

// The problem text of a record: its detail, or its code's text when it has
// none.
std::string ProblemText(const MessageRecord& record);
