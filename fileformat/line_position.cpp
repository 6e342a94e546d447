/*
 * Keeps the count and the current-line flag apart: SetLinePosition(10) makes LinesRead 10 and
 * CurrentLine 0, and the next CountLineRead makes both 11.
 */
#include "fileformat/line_position.h"

namespace {

int64_t gLinesRead = 0;
bool gHaveCurrentLine = false;

}  // namespace

void SetLinePosition(int64_t linesBefore) {
    gLinesRead = linesBefore < 0 ? 0 : linesBefore;
    gHaveCurrentLine = false;
}

void CountLineRead() {
    ++gLinesRead;
    gHaveCurrentLine = true;
}

void ForgetCurrentLine() {
    gHaveCurrentLine = false;
}

int64_t LinesRead() {
    return gLinesRead;
}

int64_t CurrentLine() {
    return gHaveCurrentLine ? gLinesRead : 0;
}
