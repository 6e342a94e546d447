#include "fileformat/text_scan.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "fileformat/char_class.h"
#include "fileformat/number_text.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters that could continue a number in the C scan's eyes.
bool MayExtendNumber(char c) {
    return IsDigit(c) || IsLetter(c) || c == '.';
}

// The end of a plain decimal number at p ([+-]digits[.digits][e[+-]digits]
// or [+-].digits[...]), or none when the text there is anything else.
const char* PlainDecimalEnd(const char* p) {
    if (*p == '+' || *p == '-') {
        ++p;
    }
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) {
        return nullptr;
    }
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') {
            ++e;
        }
        if (!IsDigit(*e)) {
            return nullptr;
        }
        while (IsDigit(*e)) {
            ++e;
        }
        p = e;
    }
    return MayExtendNumber(*p) ? nullptr : p;
}

// The float of the plain decimal [p, end) when one float operation makes it
// exactly: its digits as a whole number of at most 2^24, scaled by a power
// of ten of at most 10. Both operands are then floats without rounding, and
// the one division or multiplication rounds correctly, as the C scan does.
// Saved files hold such numbers nearly always; anything else is left to
// the full conversion.
bool ShortDecimal(const char* p, const char* end, float* value) {
    constexpr uint32_t kMaxMantissa = uint32_t{1} << 24;
    constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr int kMaxPower = 10;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint32_t mantissa = 0;
    int exponent = 0;
    bool point = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (mantissa > kMaxMantissa) {
            return false;
        }
        mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
        exponent -= point ? 1 : 0;
    }
    if (p < end) {
        ++p;  // the exponent's letter
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') {
            negativeExponent = *p == '-';
            ++p;
        }
        int written = 0;
        for (; p < end; ++p) {
            if (written > 100) {
                return false;
            }
            written = written * 10 + (*p - '0');
        }
        exponent += negativeExponent ? -written : written;
    }
    if (mantissa > kMaxMantissa || exponent < -kMaxPower || exponent > kMaxPower) {
        return false;
    }
    float number = static_cast<float>(mantissa);
    number = exponent < 0 ? number / kPowers[-exponent] : number * kPowers[exponent];
    *value = negative ? -number : number;
    return true;
}

// The digits of a whole number, the sign read; none when no digit follows.
bool WholeNumber(const char*& p, bool* negative, uint64_t* magnitude) {
    *negative = false;
    if (*p == '+' || *p == '-') {
        *negative = *p == '-';
        ++p;
    }
    if (!IsDigit(*p)) {
        return false;
    }
    constexpr uint64_t kCap = uint64_t{1} << 40;  // far past every 32-bit field
    uint64_t value = 0;
    while (IsDigit(*p)) {
        if (value < kCap) {
            value = value * 10 + static_cast<uint64_t>(*p - '0');
        }
        ++p;
    }
    *magnitude = value;
    return true;
}

}  // namespace

void TextScan::Space() {
    while (CharClassOf(*p_) == kCharSpace) {
        ++p_;
    }
}

bool TextScan::SkipWord() {
    Space();
    if (*p_ == '\0') {
        return false;
    }
    while (CharClassOf(*p_) == kCharWord) {
        ++p_;
    }
    return true;
}

bool TextScan::Literal(char c) {
    if (*p_ != c || c == '\0') {
        return false;
    }
    ++p_;
    return true;
}

bool TextScan::Label() {
    if (!SkipWord()) {
        return false;
    }
    Space();
    if (!Literal(':')) {
        return false;
    }
    Space();
    return true;
}

bool TextScan::Int(int32_t* value) {
    Space();
    bool negative = false;
    uint64_t magnitude = 0;
    if (!WholeNumber(p_, &negative, &magnitude)) {
        return false;
    }
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (magnitude > kMax + (negative ? 1 : 0)) {
        return false;
    }
    const int64_t signedValue =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    *value = static_cast<int32_t>(signedValue);
    return true;
}

bool TextScan::SaturatedInt(int32_t* value) {
    Space();
    bool negative = false;
    uint64_t magnitude = 0;
    if (!WholeNumber(p_, &negative, &magnitude)) {
        return false;
    }
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t signedValue =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    *value =
        static_cast<int32_t>(signedValue < kMin ? kMin : (signedValue > kMax ? kMax : signedValue));
    return true;
}

bool TextScan::Unsigned(uint32_t* value) {
    Space();
    bool negative = false;
    uint64_t magnitude = 0;
    if (!WholeNumber(p_, &negative, &magnitude)) {
        return false;
    }
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    *value = static_cast<uint32_t>(magnitude);
    return true;
}

bool TextScan::Float(float* value) {
    Space();
    float number = 0.0f;
    const char* end = PlainDecimalEnd(p_);
    bool read = false;
    if (end != nullptr && ShortDecimal(p_, end, &number)) {
        p_ = end;
        read = true;
    } else if (end != nullptr) {
        const char* begin = *p_ == '+' ? p_ + 1 : p_;
        const std::from_chars_result result = std::from_chars(begin, end, number);
        if (result.ec == std::errc() && result.ptr == end) {
            p_ = end;
            read = true;
        }
    }
    if (!read) {
        // Anything else (hexadecimal, nan, inf, a number that overflows or
        // underflows, a dangling exponent) is left to the C scan itself.
        int used = 0;
        if (ScanText(p_, "%f%n", &number, &used) != 1) {
            return false;
        }
        p_ += used;
    }
    if (!std::isfinite(number)) {
        return false;
    }
    *value = number;
    return true;
}

template <class In>
bool TextScan::Run(char* out, size_t size, In in) {
    size_t length = 0;
    while (length + 1 < size && *p_ != '\0' && in(*p_)) {
        out[length++] = *p_++;
    }
    if (size > 0) {
        out[length] = '\0';
    }
    return length > 0;
}

bool TextScan::Word(char* out, size_t size) {
    Space();
    return Run(out, size, [](char c) { return !IsScanSpace(c); });
}

bool TextScan::TextRange(char* out, size_t size) {
    return Run(out, size, InTextRange);
}

bool TextScan::Letters(char* out, size_t size) {
    return Run(out, size, IsLetter);
}

std::string_view TextRangePrefix(std::string_view text) {
    size_t kept = 0;
    while (kept < text.size() && InTextRange(text[kept])) {
        ++kept;
    }
    return text.substr(0, kept);
}
