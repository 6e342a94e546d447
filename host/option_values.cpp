/*
 * Converts the text of command-line options into checked values, throwing CLI::ValidationError
 * with the option's name when the text does not fit. The readers use std::from_chars, which
 * ignores the locale and skips no blanks, and they require it to consume the whole text.
 */
#include "host/option_values.h"

#include <CLI/Error.hpp>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace host {
namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// std::from_chars accepts a minus sign but no plus, so one leading plus is removed first.
std::string_view WithoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

int ReadWholeNumber(const std::string& option, const std::string& text, int low, int high) {
    const std::string_view digits = WithoutPlus(text);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "12x" and "3.5" stop before the end and fail here. A number too big for int is still
    // consumed whole, so it passes on to the range message below.
    if (digits.empty() || error == std::errc::invalid_argument ||
        end != digits.data() + digits.size()) {
        throw CLI::ValidationError(option, Quoted(text) + " is not a whole number");
    }
    if (error == std::errc::result_out_of_range || value < low || value > high) {
        throw CLI::ValidationError(option, text + " is out of range (" + std::to_string(low) +
                                               " to " + std::to_string(high) + ")");
    }
    return value;
}

float ReadNumber(const std::string& option, const std::string& text) {
    const std::string_view digits = WithoutPlus(text);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // std::from_chars also reads "inf" and "nan" without an error, hence the isfinite test.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        throw CLI::ValidationError(option, Quoted(text) + " is not a finite number");
    }
    return value;
}

// Returns an index into names. Names are compared first, with case mattering, so a name that looks
// like a number wins over the index it spells.
int ReadChoice(const std::string& option, const std::string& text,
               std::span<const char* const> names, const char* other) {
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count; ++i) {
        if (text == names[i]) {
            return i;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 0 &&
        value < count) {
        return value;
    }
    std::string known = other != nullptr ? std::string(other) + ", " : std::string();
    for (int i = 0; i < count; ++i) {
        // For names a, b, c and other "auto" the message lists "auto, a, b or c (or 0 to 2)".
        known += (i == 0 ? "" : i + 1 == count ? " or " : ", ");
        known += names[i];
    }
    throw CLI::ValidationError(
        option, Quoted(text) + " is not " + known + " (or 0 to " + std::to_string(count - 1) + ")");
}

}  // namespace host
