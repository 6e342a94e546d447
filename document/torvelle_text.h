#pragma once

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>
#include <string_view>

class Torvelle;

// The blocks of a document file that the document itself reads and writes:
// the information block at the top and the tree section with the node
// entries. Each returns a read status; the tree's fatal paths remove the
// messages of group (the document read's or write's group) before giving 2.

int32_t ReadInformationBlock(std::istream& stream, Torvelle& document);
int32_t WriteInformationBlock(std::ostream& stream, Torvelle& document);

int32_t ReadTreeSection(std::istream& stream, Torvelle& document, uint32_t group);
int32_t WriteTreeSection(std::ostream& stream, Torvelle& document, uint32_t group);

// The texture type of a node line's kind word: "Color" 1, "Percent" 2,
// "Bump" 3, "Function" 2, any other word 0.
int32_t NodeKindType(std::string_view word);

// The comment as "// " lines, wrapped after 65 columns, each carriage return
// (with the line feed after it) starting a new paragraph; an empty line
// follows. Reading the lines back gives the comment again, except that runs
// of spaces become one and every word gains the space that follows it.
void WriteCommentLines(std::ostream& stream, std::string_view comment);

// "%m/%d/%Y" of the local date at time.
std::string ModifiedDate(std::time_t time);
