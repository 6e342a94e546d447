#include "fileformat/block_report.h"

#include <new>
#include <string>
#include <string_view>

#include "fileformat/message_list.h"

namespace {

constexpr const char* kOpenings[] = {"Starting Read: ", "Starting Write: ", "Starting Clone: "};

}  // namespace

int32_t BlockReport::Open(int32_t operation, int32_t* statusWord, const char* label,
                          int32_t index) {
    statusWord_ = statusWord;
    failures_ = 0;
    opened_ = false;
    group_ = 0;
    sequence_ = 0;

    const char* prefix = kOpenings[operation == kRead ? 0 : operation == kWrite ? 1 : 2];
    int32_t status = kStatusFatal;
    try {
        std::string detail(prefix);
        detail.append(label != nullptr ? label : "");
        if (index >= 0) {
            detail.append(std::to_string(index));
        }
        if (detail.size() > static_cast<size_t>(kOpeningLength)) {
            detail.resize(kOpeningLength);
        }
        status = PostMessageAt(operation == kWrite ? kCodeWrite : kCodeRead, kLevelWarning, detail,
                               detail);
    } catch (const std::bad_alloc&) {
        status = kStatusFatal;
    }
    const MessageList* list = MessageList::Shared();
    if (status != kStatusFatal && list != nullptr) {
        if (const MessageRecord* record = list->Last()) {
            group_ = record->group;
            sequence_ = record->sequence;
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
