/*
 * Pairs calloc and free with a set of live addresses, so that Release can check a pointer before
 * freeing it. The mutex guards only the set.
 */
#include "host/host_memory.h"

#include <cstdlib>

namespace host {

void* HostMemory::Allocate(int64_t size) {
    if (size < 0) {
        return nullptr;
    }
    // calloc may answer null for zero bytes, which would look like exhausted memory.
    void* block = std::calloc(size == 0 ? 1 : static_cast<size_t>(size), 1);
    if (block == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    live_.insert(block);
    return block;
}

bool HostMemory::Release(void* block) {
    if (block == nullptr) {
        return true;
    }
    {
        // The address leaves the set before the free: afterwards another thread could be given the
        // same address, and its new entry would be erased.
        std::lock_guard<std::mutex> lock(mutex_);
        if (live_.erase(block) == 0) {
            return false;
        }
    }
    std::free(block);
    return true;
}

size_t HostMemory::LiveBlocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.size();
}

HostMemory& HostMemory::Shared() {
    static HostMemory memory;
    return memory;
}

}  // namespace host
