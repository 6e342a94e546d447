/*
 * Converts between numbers and file text independently of the host's locale. ScanText and
 * FormatText hold a CLocaleScope around the C library call, and FormatNumber and NumberText build
 * on FormatText. FormatExact and AsWritten try the charconv functions first, which ignore the
 * locale, and fall back on the C library route when those give no usable result. IsWrittenForm
 * looks only at the text and the float, so that a reader can skip AsWritten.
 */
#include "fileformat/number_text.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// One "C" locale object for the whole process, made on first use and kept to
// the end: threads only switch to it, they never own it.
locale_t ClassicLocale() {
    // Initialised once even when several threads arrive together. A failed newlocale leaves null
    // here for good, and every scope then stays inactive.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

}  // namespace

CLocaleScope::CLocaleScope() {
    const locale_t classic = ClassicLocale();
    if (classic == static_cast<locale_t>(nullptr)) {
        return;
    }
    // uselocale returns the locale it replaces, which is what the destructor puts back; nested
    // scopes therefore have to end in reverse order, as automatic objects do.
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
    // vsnprintf returns the length the whole text would have had, so a cut text is reported as the
    // 31 characters that the buffer really holds.
    return static_cast<size_t>(count) < kNumberTextSize ? static_cast<size_t>(count)
                                                        : kNumberTextSize - 1;
}

std::string NumberText(double value, int significantDigits) {
    char buffer[kNumberTextSize];
    const size_t length = FormatNumber(buffer, value, significantDigits);
    return std::string(buffer, length);
}

size_t FormatExact(char* buffer, float value) {
    if (std::isfinite(value)) {
        // The first precision that reads back wins: 0.1f stops at one digit, while 16777216 needs
        // eight, since seven give 16777220. Nine are enough for any finite float.
        for (int digits = 1; digits <= 9; ++digits) {
            // to_chars writes no terminator, so one byte is kept back for it.
            const std::to_chars_result written = std::to_chars(
                buffer, buffer + kNumberTextSize - 1, value, std::chars_format::general, digits);
            if (written.ec != std::errc()) {
                break;
            }
            float read = 0.0f;
            const std::from_chars_result result = std::from_chars(buffer, written.ptr, read);
            // Compared by bits, so that -0 stays -0.
            if (result.ec == std::errc() && result.ptr == written.ptr &&
                std::memcmp(&read, &value, sizeof read) == 0) {
                *written.ptr = '\0';
                return static_cast<size_t>(written.ptr - buffer);
            }
        }
    }
    return FormatNumber(buffer, value, 9);
}

float AsWritten(float value) {
    if (!std::isfinite(value)) {
        return value;
    }
    // Readers call this for every number of a file: the charconv pair gives
    // the same digits as "%.6g" and the same float as "%f" (both round
    // correctly) without the locale switch and the format parse.
    char buffer[kNumberTextSize];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (written.ec == std::errc()) {
        float read = 0.0f;
        const std::from_chars_result result = std::from_chars(buffer, written.ptr, read);
        if (result.ec == std::errc() && result.ptr == written.ptr) {
            return read;
        }
    }
    // Reached when charconv reports an error; if the scan fails too, the value is returned
    // unrounded.
    FormatNumber(buffer, value, 6);
    float read = value;
    return ScanText(buffer, "%f", &read) == 1 ? read : value;
}

bool IsWrittenForm(std::string_view text, float value) {
    // Subnormal floats hold too few bits to keep six digits, so their text may change on the round
    // trip.
    if (!(value == 0.0f || std::isnormal(value))) {
        return false;
    }
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    int significant = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            // Leading zeros carry no digit of the value.
            if (significant > 0 || c != '0') {
                ++significant;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Zeros after the first significant digit count: 0.00012 has two, but 1000000 has seven and is
    // turned down. A false answer only costs the caller the round trip.
    if (digits == 0 || significant > 6) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const size_t exponent = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        // An exponent mark without digits, as in "1e+", is not a plain decimal.
        if (i == exponent) {
            return false;
        }
    }
    // Anything left over, even a trailing space, makes the answer false.
    return i == text.size();
}
