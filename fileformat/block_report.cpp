/*
 * Brackets one block with an opening record in the shared message list. Open builds the text on
 * the stack, posts it held back and remembers its group and sequence; Close uses that pair to take
 * out exactly this record when no failure was counted. IsScopeOpening recognises such records
 * later by the same table of openings that Open writes from.
 */
#include "fileformat/block_report.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "fileformat/message_list.h"

namespace {

// The order follows the Operation values; Open gives the last entry to anything that is neither a
// read nor a write.
constexpr const char* kOpenings[] = {"Starting Read: ", "Starting Write: ", "Starting Clone: "};

}  // namespace

int32_t BlockReport::Open(int32_t operation, int32_t* statusWord, const char* label,
                          int32_t index) {
    statusWord_ = statusWord;
    failures_ = 0;
    opened_ = false;
    group_ = 0;
    sequence_ = 0;

    // Built in place: a scope opens for every block, and its opening is
    // held back, so a clean block allocates nothing.
    static_assert(kOpeningLength <= static_cast<int>(MessageList::kHeldBackLength));
    char detail[kOpeningLength];
    size_t length = 0;
    const auto append = [&](std::string_view part) {
        // Text beyond the space left is dropped silently. "Starting Read: " takes 15 of the 50
        // characters, so a label of 40 keeps its first 35 and the index is lost.
        const size_t taken = std::min(part.size(), sizeof detail - length);
        part.copy(detail + length, taken);
        length += taken;
    };
    append(kOpenings[operation == kRead ? 0 : operation == kWrite ? 1 : 2]);
    append(label != nullptr ? label : "");
    if (index >= 0) {
        char digits[16];
        // A non-negative int32_t has at most 10 digits, so 16 characters suffice and the
        // conversion needs no error check.
        const auto written = std::to_chars(digits, digits + sizeof digits, index);
        append(std::string_view(digits, static_cast<size_t>(written.ptr - digits)));
    }
    MessageList* list = MessageList::Shared();
    int32_t status = kStatusFatal;
    if (list != nullptr) {
        status = list->PostHeldBack(operation == kWrite ? kCodeWrite : kCodeRead, kLevelWarning,
                                    std::string_view(detail, length), &sequence_);
        // Groups start at 3, so a successful post cannot be mistaken for the fatal status 2.
        if (status != kStatusFatal) {
            group_ = list->CurrentGroup();
            opened_ = true;
        }
    }
    if (statusWord_ != nullptr) {
        *statusWord_ = list != nullptr ? static_cast<int32_t>(list->CurrentGroup()) : kStatusFatal;
    }
    return status;
}

int32_t BlockReport::Close() {
    if (failures_ > 0) {
        return opened_ ? static_cast<int32_t>(group_) : kStatusFatal;
    }
    // Without a posted opening sequence_ is still 0, which RemoveMessages would take as a request
    // for the whole group.
    if (opened_) {
        RemoveMessages(group_, sequence_);
        opened_ = false;
    }
    if (statusWord_ != nullptr) {
        *statusWord_ = 0;
    }
    return 0;
}

bool IsScopeOpening(const MessageRecord& record) {
    // An opening is posted with one string as both text and detail. Other posts can do that too,
    // FindKeyword's for example, so the prefix has to decide.
    if (record.level != kLevelWarning || record.text != record.detail) {
        return false;
    }
    for (const char* opening : kOpenings) {
        if (std::string_view(record.detail).starts_with(opening)) {
            return true;
        }
    }
    return false;
}
