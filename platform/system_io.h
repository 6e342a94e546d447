#pragma once

#include <cstddef>

// The process's standard error stream and the local calendar date, as the
// original platform offered them.
namespace platform {

// Writes text to standard error as it stands (never as a format).
void WriteStandardError(const char* text);

// Today's local date as "%m/%d/%Y" (e.g. "12/18/2026") into buffer.
// Returns false when the buffer is too small or the date is unavailable.
bool LocalDate(char* buffer, size_t size);

}  // namespace platform
