/*
 * Writes strings and numbers as JSON text, byte by byte for strings; the result is plain ASCII or
 * two-byte UTF-8.
 */
#include "check/json_text.h"

#include <cstdio>

namespace check {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                // Continues the loop over the bytes, not the switch, so an escaped character is
                // not appended a second time.
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes of UTF-8 for the Latin-1 character.
            out += static_cast<char>(0xc0 | (c >> 6));
            // For 0xe9 the two bytes are 0xc3 (0xc0 | 3) and 0xa9 (0x80 | 0x29).
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    out += '"';
    return out;
}

}  // namespace check

#include <cmath>

#include "fileformat/number_text.h"

namespace check {

std::string JsonNumber(double value) {
    return std::isfinite(value) ? NumberText(value) : std::string("null");
}

}  // namespace check
