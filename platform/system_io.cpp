/*
 * Standard error output and local date formatting through the C library.
 */
#include "platform/system_io.h"

#include <cstdio>
#include <ctime>

namespace platform {

void WriteStandardError(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

bool LocalDate(char* buffer, size_t size) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return false;
    }
    // strftime gives 0 unless the ten characters and the terminator fit: size 11 or more.
    return std::strftime(buffer, size, "%m/%d/%Y", &local) != 0;
}

}  // namespace platform
