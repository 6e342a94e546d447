#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

// Line machinery shared by every block reader of texture definition files.

// A line holds at most kLineBufferSize - 1 characters.
inline constexpr size_t kLineBufferSize = 2048;

// Reads the next line into buffer (kLineBufferSize bytes). A line feed ends
// the line and is removed; a carriage return before it stays in the line and
// counts as white space like any other. The last line needs no line feed.
//
// Returns false at the end of the stream. A line of kLineBufferSize or more
// characters is not allowed by the format: it ends the stream. Its first
// kLineBufferSize - 1 characters are left in the buffer, the stream's
// failbit is set and false is returned, so every later read also returns
// false and no reading loop can spin on it.
bool ReadLine(std::istream& stream, char* buffer);

// Whether a ReadLine met a line of kLineBufferSize or more characters since
// the last ClearOverlongLine: a document read reports it, since everything
// after such a line is lost to the readers.
void ClearOverlongLine();
bool OverlongLineMet();

// White space of file lines: space, tab, line feed, vertical tab, form feed
// and carriage return, whatever the process locale.
constexpr bool IsLineSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');  // \t \n \v \f \r are 9..13
}

// The text from its first character that is not white space.
const char* SkipSpace(const char* text);

// The first word of text: the run of characters that are not white space
// after any leading white space (empty when there is none).
std::string_view FirstWord(const char* text);

// True when the first word of text is exactly the first word of keyword
// (case-sensitive).
bool FirstWordIs(const char* text, const char* keyword);

// 0 when the first word of text equals the first word of expected, else 1.
// With report 1 a mismatch posts (code 6) the detail
// "Expecting: \"<expected>\", Found: \"<text>\"", each from its first
// character that is not white space, cut to 255 characters, and returns that
// post's status instead.
int32_t MatchWord(const char* text, const char* expected, int32_t report);

// The buffer shared by every keyword search (kLineBufferSize bytes).
char* SharedLineBuffer();

// Clears the stream's error state, rewinds it and reads lines until one whose
// first word is keyword: returns 0 with *line pointing at that line in the
// shared buffer. Otherwise posts "Could not find: <keyword>" (code 6, the
// given level, as text and detail) and returns the post's status; *line then
// still points at the shared buffer.
int32_t FindKeyword(std::istream& stream, char** line, const char* keyword, int32_t level);
