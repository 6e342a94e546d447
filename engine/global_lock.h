#pragma once

#include "platform/lock_word.h"

// The one process-wide lock word that serialises cloning, file reading,
// conversion and whole-cache changes across every instance. It is always
// taken after any slot lock.
LockWord& GlobalLock();

// Holds the GlobalLock for a scope, or until Release.
class GlobalLockHold {
  public:
    GlobalLockHold() { GlobalLock().SpinLock(); }
    ~GlobalLockHold() { Release(); }
    GlobalLockHold(const GlobalLockHold&) = delete;
    GlobalLockHold& operator=(const GlobalLockHold&) = delete;

    void Release() {
        if (held_) {
            held_ = false;
            GlobalLock().Unlock();
        }
    }

  private:
    bool held_ = true;
};
