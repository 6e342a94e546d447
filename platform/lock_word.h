#pragma once

#include <atomic>
#include <cstdint>

// A 32-bit lock word: 0 free, all ones held. It changes only by atomic
// compare-and-exchange, and waiting spins with a yield of the time slice.
class LockWord {
  public:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 0xFFFFFFFFu;

    constexpr LockWord() = default;
    LockWord(const LockWord&) = delete;
    LockWord& operator=(const LockWord&) = delete;

    // One exchange of free for held; true when the word was free.
    bool TryLock();

    // Repeats TryLock, yielding after each failed try, until it succeeds.
    void SpinLock();

    // One exchange of held for free; true when the word was held.
    bool Unlock();

    uint32_t Value() const { return word_.load(); }

  private:
    std::atomic<uint32_t> word_{kFree};
};
