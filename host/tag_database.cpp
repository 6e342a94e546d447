/*
 * Stores strings under tags numbered from 1 and counts the accesses still open on each. One mutex
 * guards the entries and their counts.
 */
#include "host/tag_database.h"

namespace host {

uint32_t TagDatabase::AddString(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Equal texts are not merged; each call makes a new entry and tag.
    entries_.push_back(Entry{std::string(text), 0});
    return static_cast<uint32_t>(entries_.size());
}

// The caller must already hold the mutex; locking it again here would deadlock.
TagDatabase::Entry* TagDatabase::Find(uint32_t tag) {
    if (tag == 0 || tag > entries_.size()) {
        return nullptr;
    }
    return &entries_[tag - 1];
}

const char* TagDatabase::Access(uint32_t tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry* entry = Find(tag);
    if (entry == nullptr) {
        return nullptr;
    }
    ++entry->pins;
    // The pointer outlives the lock because entries are only appended, never changed or erased.
    return entry->text.c_str();
}

bool TagDatabase::Unpin(uint32_t tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry* entry = Find(tag);
    if (entry == nullptr || entry->pins == 0) {
        return false;
    }
    --entry->pins;
    return true;
}

int64_t TagDatabase::OutstandingPins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t total = 0;
    for (const Entry& entry : entries_) {
        total += entry.pins;
    }
    return total;
}

TagDatabase& TagDatabase::Shared() {
    static TagDatabase database;
    return database;
}

}  // namespace host
