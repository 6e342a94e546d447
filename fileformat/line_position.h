#pragma once

#include <cstdint>

// Which line of the file being read the readers stand on, so that an error
// can say where it is. Files are read one at a time, as the shared line
// buffer already requires. Whoever moves a stream to a remembered place
// says how many lines lie before it.

// After a seek: linesBefore lines precede the stream's position, and no line
// is the current one until the next is read.
void SetLinePosition(int64_t linesBefore);

// A line was read from the stream: it becomes the current line.
void CountLineRead();

// The stream ended, or a message concerns no line in particular.
void ForgetCurrentLine();

// Lines before the stream's position.
int64_t LinesRead();

// The number (from 1) of the line read last, 0 when there is none.
int64_t CurrentLine();

// For the length of one file's read: counting starts at the top, and no line
// of it is left current for messages posted after the read.
class LinePositionScope {
  public:
    LinePositionScope() { SetLinePosition(0); }
    ~LinePositionScope() { ForgetCurrentLine(); }
    LinePositionScope(const LinePositionScope&) = delete;
    LinePositionScope& operator=(const LinePositionScope&) = delete;
};
