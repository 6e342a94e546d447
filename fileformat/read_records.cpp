/*
 * Collects the messages one read left in the shared list and judges the read by them. The
 * constructor notes the next group number, Take moves the later groups into records_, and Errors
 * and Problems then work on that private copy, so they have nothing to report before Take has run.
 */
#include "fileformat/read_records.h"

#include <algorithm>

#include "fileformat/block_report.h"

ReadRecords::ReadRecords() {
    if (MessageList* list = MessageList::Shared()) {
        firstGroup_ = list->NextGroup();
    }
}

void ReadRecords::Take(int32_t status) {
    status_ = status;
    std::vector<uint32_t> groups;
    if (status != kStatusClean && status != kStatusFatal) {
        groups.push_back(static_cast<uint32_t>(status));
    }
    if (MessageList* list = MessageList::Shared(); list != nullptr && firstGroup_ != 0) {
        for (uint32_t group = firstGroup_; group < list->NextGroup(); ++group) {
            // The status group may lie inside this range too. With firstGroup_ 5, status 6 and
            // NextGroup() at 8, the groups 5, 6 and 7 are each listed once.
            if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
                groups.push_back(group);
            }
        }
    }
    for (uint32_t group : groups) {
        std::vector<MessageRecord> taken = SelectGroup(group);
        records_.insert(records_.end(), std::make_move_iterator(taken.begin()),
                        std::make_move_iterator(taken.end()));
        RemoveMessages(group, 0);
    }
}

int32_t ReadRecords::Errors() const {
    // A fatal status is not treated as a group number in Take, so it is counted here on its own.
    int32_t errors = status_ == kStatusFatal ? 1 : 0;
    for (const MessageRecord& record : records_) {
        if (record.level != kLevelWarning) {
            ++errors;
        }
    }
    return errors;
}

std::vector<ReadProblem> ReadRecords::Problems() const {
    std::vector<ReadProblem> problems;
    for (const MessageRecord& record : records_) {
        if (!IsScopeOpening(record)) {
            problems.push_back(ReadProblem{record.level, ProblemText(record), record.line});
        }
    }
    return problems;
}

std::string ProblemText(const MessageRecord& record) {
    return record.detail.empty() ? record.text : record.detail;
}
