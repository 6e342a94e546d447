#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads bytes as a whole texture file and checks what must hold for any
// input: the read ends (the sanitizers watch memory and leaks), the shared
// message list is left as it was, nothing written back holds a value that is
// not finite, and a file that read without errors writes a text that reads
// back, without errors, to the same text. Returns the first broken rule, or
// nothing.
std::string CheckDocumentRead(const uint8_t* data, size_t size);

// For a file that must be good: it reads without errors and without a
// missing component, and what is written reads back to the same text.
// Returns what broke, or nothing.
std::string CheckGoodFile(const std::string& text);
