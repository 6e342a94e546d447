#pragma once

#include <atomic>
#include <cstdint>

// A 32-bit lock word: 0 free, all ones held. It changes only by atomic
// compare-and-exchange, and waiting spins with a yield of the time slice.
// Each word has a cache line of its own, so that words side by side in an
// array do not slow each other's holders down.
class alignas(64) LockWord {
  public:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 0xFFFFFFFFu;

    constexpr LockWord() = default;
    LockWord(const LockWord&) = delete;
    LockWord& operator=(const LockWord&) = delete;

    // One exchange of free for held (none when the word is seen held); true
    // when the word was free.
    bool TryLock();
    // TryLock with every step sequentially consistent, also when it fails,
    // so that a waiter that counted itself before trying is sure to be seen
    // by whoever frees the word after the try.
    bool TryLockOrdered();

    // Repeats TryLock, yielding after each failed try, until it succeeds.
    void SpinLock();

    // One exchange of held for free; true when the word was held.
    bool Unlock();
    // For the holder only: frees the word with a store, cheaper than the
    // exchange on the per-sample path. Sequentially consistent, so that a
    // load the caller makes afterwards (of a count of waiters, say) is not
    // answered before the word is seen free.
    void Release() { word_.store(kFree, std::memory_order_seq_cst); }

    uint32_t Value() const { return word_.load(); }

  private:
    std::atomic<uint32_t> word_{kFree};
};
