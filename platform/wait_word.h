#pragma once

#include <atomic>
#include <cstdint>

// Blocking on a 32-bit word, with Linux's futex: a waiter sleeps in the
// kernel until woken, instead of spinning with yields of its time slice.

namespace platform {

// Sleeps while word holds expected, until a wake on the word; may return
// early (a signal, a wake meant for another value), so the caller looks
// again. Returns at once when the word already differs.
void WaitWhile(const std::atomic<uint32_t>& word, uint32_t expected);
// The same, and back after at most that many microseconds in any case.
void WaitWhileFor(const std::atomic<uint32_t>& word, uint32_t expected, uint32_t microseconds);

// Wakes one thread (or every thread) sleeping on the word.
void WakeOne(const std::atomic<uint32_t>& word);
void WakeAll(const std::atomic<uint32_t>& word);

}  // namespace platform
