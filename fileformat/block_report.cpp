#include "fileformat/block_report.h"

#include <new>
#include <string>

#include "fileformat/message_list.h"

int32_t BlockReport::Open(int32_t operation, int32_t* statusWord, const char* label,
                          int32_t index) {
    statusWord_ = statusWord;
    failures_ = 0;
    opened_ = false;
    group_ = 0;
    sequence_ = 0;

    const char* prefix = operation == kRead    ? "Starting Read: "
                         : operation == kWrite ? "Starting Write: "
                                               : "Starting Clone: ";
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
