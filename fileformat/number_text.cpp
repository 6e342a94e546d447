#include "fileformat/number_text.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// One "C" locale object for the whole process, made on first use and kept to
// the end: threads only switch to it, they never own it.
locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

}  // namespace

CLocaleScope::CLocaleScope() {
    const locale_t classic = ClassicLocale();
    if (classic == static_cast<locale_t>(nullptr)) {
        return;
    }
    const locale_t previous = uselocale(classic);
    if (previous == static_cast<locale_t>(nullptr)) {
        return;
    }
    previous_ = previous;
    active_ = true;
}

CLocaleScope::~CLocaleScope() {
    if (active_) {
        uselocale(static_cast<locale_t>(previous_));
    }
}

int ScanText(const char* text, const char* pattern, ...) {
    CLocaleScope scope;
    va_list args;
    va_start(args, pattern);
    const int count = std::vsscanf(text, pattern, args);
    va_end(args);
    return count;
}

int FormatText(char* buffer, size_t size, const char* pattern, ...) {
    CLocaleScope scope;
    va_list args;
    va_start(args, pattern);
    const int count = std::vsnprintf(buffer, size, pattern, args);
    va_end(args);
    return count;
}

size_t FormatNumber(char* buffer, double value, int significantDigits) {
    const int count = FormatText(buffer, kNumberTextSize, "%.*g", significantDigits, value);
    if (count < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(count) < kNumberTextSize ? static_cast<size_t>(count)
                                                        : kNumberTextSize - 1;
}

std::string NumberText(double value, int significantDigits) {
    char buffer[kNumberTextSize];
    const size_t length = FormatNumber(buffer, value, significantDigits);
    return std::string(buffer, length);
}

float AsWritten(float value) {
    if (!std::isfinite(value)) {
        return value;
    }
    char buffer[kNumberTextSize];
    FormatNumber(buffer, value, 6);
    float read = value;
    return ScanText(buffer, "%f", &read) == 1 ? read : value;
}
