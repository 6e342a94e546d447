#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads bytes as a whole texture file and checks what must hold for any
// input: the read ends (the sanitizers watch memory and leaks), the shared
// message list is left as it was, and nothing written back holds a value
// that is not finite. For a file that loads (it reads without errors; a
// component that is not installed is no error), the round trip too: its written text reads
// back without errors, writes again to the same bytes, and loads into a
// texture that samples bit-identically to the first. Returns the first
// broken rule, or nothing.
std::string CheckDocumentRead(const uint8_t* data, size_t size);

// For a file that must be good: it loads without errors and keeps the round trip above. Returns
// what broke, or nothing.
std::string CheckGoodFile(const std::string& text);

// For a file that must be refused: it reads with errors, yet what it read
// is what a save keeps: the saved copy reads back without errors, writes
// again the same, and samples bit-identically to the document as read.
// Returns what broke, or nothing.
std::string CheckSavedCopyOfBadFile(const std::string& text);
