#pragma once

#include <string>
#include <string_view>

namespace check {

// text as a JSON string, quotes included. Bytes that are not valid UTF-8
// (texture files are 8-bit text) are written as their Latin-1 characters.
std::string JsonString(std::string_view text);

}  // namespace check

namespace check {

// A number in JSON: six significant digits, null when it is not finite.
std::string JsonNumber(double value);

}  // namespace check
