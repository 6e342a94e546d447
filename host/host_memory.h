#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

// The renderer's allocator for shader data: blocks are zero-filled and
// tracked, so that a release of a block the host never handed out is caught
// instead of freeing foreign memory, and blocks still held at the end of a
// render can be reported.
namespace host {

class HostMemory {
  public:
    // A zero-filled block of size bytes (size 0 gives a valid one-byte
    // block); null for a negative size or when memory is exhausted.
    void* Allocate(int64_t size);
    // Frees a block from Allocate. Null is ignored (true); a pointer that is
    // not a live block is left alone and answers false.
    bool Release(void* block);
    // Blocks allocated and not yet released.
    size_t LiveBlocks() const;

    static HostMemory& Shared();

  private:
    mutable std::mutex mutex_;
    std::unordered_set<void*> live_;
};

}  // namespace host
