#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

// The renderer's database as far as the shader needs it: string parameters
// are stored under tags, read with mi_db_access and released with
// mi_db_unpin. Tag 0 is the null tag and never names data.
namespace host {

class TagDatabase {
  public:
    // Stores a copy of text and returns its new, non-zero tag.
    uint32_t AddString(std::string_view text);
    // Pins the data under tag and returns its zero-terminated text; null for
    // a tag that names nothing.
    const char* Access(uint32_t tag);
    // Ends one access; false when the tag names nothing or is not pinned.
    bool Unpin(uint32_t tag);
    // Number of accesses not yet ended, over all tags.
    int64_t OutstandingPins() const;

    // The process-wide database the renderer functions use.
    static TagDatabase& Shared();

  private:
    struct Entry {
        std::string text;
        int64_t pins = 0;
    };
    Entry* Find(uint32_t tag);

    mutable std::mutex mutex_;
    std::deque<Entry> entries_;  // tag n is entries_[n - 1]; a deque keeps texts in place
};

}  // namespace host
