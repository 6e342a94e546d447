#pragma once

#include <span>
#include <string>

// Readers of command-line values, the same whatever the locale: whole
// numbers, and decimal numbers with a "." only. Each answers the value or
// throws CLI::ValidationError with a one-line reason that starts with the
// option's name.
namespace host {

// A whole number from low to high; a leading "+" is allowed.
int ReadWholeNumber(const std::string& option, const std::string& text, int low, int high);

// A finite number; a leading "+" is allowed.
float ReadNumber(const std::string& option, const std::string& text);

// One of names, or its index (0 to names.size() - 1). A word the caller
// takes besides the names (other) is listed first in the message.
int ReadChoice(const std::string& option, const std::string& text,
               std::span<const char* const> names, const char* other = nullptr);

}  // namespace host
