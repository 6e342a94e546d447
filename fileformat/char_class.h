#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The classes of characters that the word loops of the line readers ask
// about, by table: one load per character where the tests of each class
// took several compares.

inline constexpr uint8_t kCharWord = 0;
inline constexpr uint8_t kCharSpace = 1;  // space, \t \n \v \f \r, whatever the locale
inline constexpr uint8_t kCharEnd = 2;    // the terminating zero

inline constexpr std::array<uint8_t, 256> kCharClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (size_t c = 0; c < classes.size(); ++c) {
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        classes[c] = space ? kCharSpace : kCharWord;
    }
    classes[0] = kCharEnd;
    return classes;
}();

inline uint8_t CharClassOf(char c) {
    return kCharClasses[static_cast<unsigned char>(c)];
}
