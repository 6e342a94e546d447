#include "platform/lock_word.h"

#include <thread>

bool LockWord::TryLockOrdered() {
    // A load keeps the holder's cache line shared, as TryLock's does.
    if (word_.load() != kFree) {
        return false;
    }
    uint32_t expected = kFree;
    return word_.compare_exchange_strong(expected, kHeld);
}

bool LockWord::TryLock() {
    // A word seen held is a failed try without the exchange, which would
    // take the word's cache line away from its holder for nothing.
    if (word_.load(std::memory_order_relaxed) != kFree) {
        return false;
    }
    uint32_t expected = kFree;
    return word_.compare_exchange_strong(expected, kHeld);
}

void LockWord::SpinLock() {
    while (!TryLock()) {
        // The zero-length sleep of the original: give the rest of the time
        // slice to whoever holds the word.
        std::this_thread::yield();
    }
}

bool LockWord::Unlock() {
    uint32_t expected = kHeld;
    return word_.compare_exchange_strong(expected, kFree);
}
