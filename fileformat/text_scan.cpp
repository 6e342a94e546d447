#include "fileformat/text_scan.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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
    while (IsScanSpace(*p_)) {
        ++p_;
    }
}

bool TextScan::SkipWord() {
    Space();
    if (*p_ == '\0') {
        return false;
    }
    while (*p_ != '\0' && !IsScanSpace(*p_)) {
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
    if (end != nullptr) {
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
