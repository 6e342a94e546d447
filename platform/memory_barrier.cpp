/*
 * Registers the process once for membarrier's private expedited command, which HeavyBarrier then
 * issues; HeavyBarrierAvailable must have returned true first, since the kernel refuses the
 * command to an unregistered process.
 */
#include "platform/memory_barrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#define QUINTREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUINTREL_THREAD_SANITIZER 1
#endif
#endif

namespace platform {

bool HeavyBarrierAvailable() {
#ifdef QUINTREL_THREAD_SANITIZER
    return false;
#else
    static const bool available = [] {
        const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        // A failed query gives -1, which has every bit set, so the sign is tested before the mask.
        return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return available;
#endif
}

void HeavyBarrier() {
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

}  // namespace platform
