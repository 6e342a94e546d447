#pragma once

#include <atomic>

// Asymmetric memory barriers: a light one on a path taken at every sample
// (no instruction at all, only the compiler is held back) paired with a
// heavy one on a rare path (the kernel has every running thread of the
// process pass a full barrier). Between them they order a store and a later
// load on both sides, as two full fences would, with the cost on the rare
// side alone.

namespace platform {

// Whether HeavyBarrier can be used: Linux's membarrier with its private
// expedited command, registered at the first call. False under
// ThreadSanitizer, which cannot see the kernel's barrier.
bool HeavyBarrierAvailable();

// Every thread of the process that is running passes a full barrier before
// this returns. Only when HeavyBarrierAvailable().
void HeavyBarrier();

inline void LightBarrier() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace platform
