#pragma once

#include "platform/lock_word.h"

// The one process-wide lock word that serialises cloning, file reading,
// conversion and whole-cache changes across every instance. It is always
// taken after any slot lock.
LockWord& GlobalLock();
