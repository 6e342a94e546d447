#include "platform/lock_word.h"

#include <thread>

bool LockWord::TryLock() {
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
