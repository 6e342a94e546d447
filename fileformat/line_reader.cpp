/*
 * Reads lines into fixed buffers and compares their first words in place, using the character
 * table. ReadLine keeps the line position in step with the stream, so that errors posted by
 * MatchWord can carry a line number. FindKeyword rewinds and reads through ReadLine into one
 * static buffer, so a line it returns lasts until the next search overwrites it.
 */
#include "fileformat/line_reader.h"

#include <cstdint>
#include <istream>
#include <new>
#include <string>

#include "fileformat/char_class.h"
#include "fileformat/line_position.h"
#include "fileformat/message_list.h"

namespace {

constexpr size_t kMatchDetailLength = 255;

// The terminating zero ends a word as well, so the word loops need no length.
bool EndsWord(char c) {
    return CharClassOf(c) != kCharWord;
}

char gSharedLine[kLineBufferSize];
bool gOverlongLine = false;

}  // namespace

bool ReadLine(std::istream& stream, char* buffer) {
    buffer[0] = '\0';
    // getline stops after kLineBufferSize - 1 characters and sets failbit
    // when no line feed came by then: the over-long line. The failbit stays
    // set, so the stream reads as ended from then on.
    stream.getline(buffer, static_cast<std::streamsize>(kLineBufferSize));
    // A last line without a line feed sets eofbit but not failbit, so it still counts as a line.
    if (!stream.fail()) {
        CountLineRead();
        return true;
    }
    // At a plain end of stream eofbit is set too; a full buffer without it means the line went on.
    if (!stream.eof() && stream.gcount() == static_cast<std::streamsize>(kLineBufferSize - 1)) {
        gOverlongLine = true;
    }
    ForgetCurrentLine();
    return false;
}

void ClearOverlongLine() {
    gOverlongLine = false;
}

bool OverlongLineMet() {
    return gOverlongLine;
}

const char* SkipSpace(const char* text) {
    while (CharClassOf(*text) == kCharSpace) {
        ++text;
    }
    return text;
}

std::string_view FirstWord(const char* text) {
    const char* begin = SkipSpace(text);
    const char* end = begin;
    while (!EndsWord(*end)) {
        ++end;
    }
    // The view points into text and holds only as long as that buffer is unchanged.
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

bool FirstWordIs(const char* text, const char* keyword) {
    // Compared in place: every keyword search runs this over many lines.
    const char* a = SkipSpace(text);
    const char* b = SkipSpace(keyword);
    // For "Color" against "Color 1" both sides stop at a word end and match; against "Colors" the
    // text stops at the s and does not. Two empty words match.
    while (!EndsWord(*b) && *a == *b) {
        ++a;
        ++b;
    }
    return EndsWord(*a) && EndsWord(*b);
}

int32_t MatchWord(const char* text, const char* expected, int32_t report) {
    if (FirstWordIs(text, expected)) {
        return 0;
    }
    if (report != 1) {
        return 1;
    }
    try {
        std::string detail;
        detail.reserve(kMatchDetailLength + 32);
        detail.append("Expecting: \"");
        detail.append(SkipSpace(expected));
        detail.append("\", Found: \"");
        detail.append(SkipSpace(text));
        detail.append("\"");
        // The cut falls on the whole detail, so a long line loses its closing quote.
        if (detail.size() > kMatchDetailLength) {
            detail.resize(kMatchDetailLength);
        }
        return PostMessage(kCodeRead, detail);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}

char* SharedLineBuffer() {
    return gSharedLine;
}

int32_t FindKeyword(std::istream& stream, char** line, const char* keyword, int32_t level) {
    *line = gSharedLine;
    // The order matters: after a read that ran to the end failbit is set, and seekg does nothing
    // on a failed stream.
    stream.clear();
    stream.seekg(0);
    SetLinePosition(0);
    // The first match from the top wins, and the stream is left at the line after it.
    while (ReadLine(stream, gSharedLine)) {
        if (FirstWordIs(gSharedLine, keyword)) {
            return 0;
        }
    }
    try {
        std::string text("Could not find: ");
        text.append(keyword);
        return PostMessageAt(kCodeRead, level, text, text);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}
