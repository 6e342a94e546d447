/*
 * Puts threads to sleep on a 32-bit word through the futex system call. Waits enter the kernel
 * only if the word still holds the expected value, so a waker has to change the word before it
 * wakes, or the waiter goes back to sleep.
 */
#include "platform/wait_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace platform {

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "a futex is a plain 32-bit word");

long Futex(const std::atomic<uint32_t>& word, int op, uint32_t value,
           const timespec* timeout = nullptr) {
    // The kernel reads the word itself; it is never written through this
    // address.
    auto* address = const_cast<std::atomic<uint32_t>*>(&word);
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(address), op, value, timeout, nullptr, 0);
}

}  // namespace

void WaitWhile(const std::atomic<uint32_t>& word, uint32_t expected) {
    if (word.load(std::memory_order_acquire) == expected) {
        // The kernel compares the word with expected again before it sleeps, so a change made
        // since the load above is not missed.
        Futex(word, FUTEX_WAIT_PRIVATE, expected);
    }
}

void WaitWhileFor(const std::atomic<uint32_t>& word, uint32_t expected, uint32_t microseconds) {
    if (word.load(std::memory_order_acquire) == expected) {
        // Split because the nanosecond part must stay below one second: 2500000 gives 2 s and
        // 500000000 ns.
        const timespec timeout{static_cast<time_t>(microseconds / 1000000),
                               static_cast<long>(microseconds % 1000000) * 1000};
        Futex(word, FUTEX_WAIT_PRIVATE, expected, &timeout);
    }
}

void WakeOne(const std::atomic<uint32_t>& word) {
    Futex(word, FUTEX_WAKE_PRIVATE, 1);
}

void WakeAll(const std::atomic<uint32_t>& word) {
    Futex(word, FUTEX_WAKE_PRIVATE, INT_MAX);
}

}  // namespace platform
