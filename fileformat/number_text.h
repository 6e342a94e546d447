#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers in texture files mean the same whatever LC_NUMERIC the host process
// has set: a renderer may run with a comma as its decimal separator, and a
// file written there must still read back everywhere. Every scan and format
// of file text goes through these helpers, which run the C library under the
// "C" locale for the calling thread only.

// Switches the calling thread to the "C" locale for its lifetime and restores
// the thread's previous locale afterwards. Other threads are not affected.
class CLocaleScope {
  public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    void* previous_ = nullptr;  // locale_t of the thread before the scope
    bool active_ = false;
};

// sscanf under the "C" locale. The pattern must be a literal: callers give
// every %s and %[ a width that fits its buffer.
int ScanText(const char* text, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));

// snprintf under the "C" locale; returns what snprintf returns.
int FormatText(char* buffer, size_t size, const char* pattern, ...)
    __attribute__((format(printf, 3, 4)));

// General notation with the given number of significant digits ("%.*g"):
// trailing zeros and a trailing point dropped, exponent form only for very
// large or very small magnitudes. Writes into buffer (32 bytes are always
// enough) and returns the number of characters written.
inline constexpr size_t kNumberTextSize = 32;
size_t FormatNumber(char* buffer, double value, int significantDigits = 6);

// The same as an owned text.
std::string NumberText(double value, int significantDigits = 6);

// General notation with the fewest significant digits that read back as
// exactly this float (at most nine): 0.1f is "0.1", not "0.1000000015".
// A value that is not finite is written as FormatNumber writes it.
size_t FormatExact(char* buffer, float value);

// The value that the six-digit text of value reads back as. A reader keeps
// this rather than every digit a file gave, so that what it holds is what a
// save writes: a longer number would otherwise sample otherwise once saved.
// A value that is not finite is returned as it is.
float AsWritten(float value);

// Whether value, read from the number text, is already what AsWritten
// gives: text is a plain decimal ([+-]digits[.digits][e[+-]digits]) of at
// most six significant digits and value is zero or a normal float. Such a
// decimal survives the float and the six-digit text unchanged, so readers
// skip the round trip for the numbers that saved files hold.
bool IsWrittenForm(std::string_view text, float value);
