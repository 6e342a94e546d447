#include "engine/global_lock.h"

namespace {

// Constant-initialised, so it is usable before and after static construction.
constinit LockWord g_globalLock;

}  // namespace

LockWord& GlobalLock() {
    return g_globalLock;
}
