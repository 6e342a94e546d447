/*
 * Checks how input is cut into lines and searched by keyword. ReadLine fills a buffer, FirstWordIs
 * and MatchWord compare the start of a line with a keyword, and FindKeyword goes back to the start
 * of the stream and reads until a line matches, leaving it in one shared buffer that the next
 * search overwrites. Failures go to the message group, whose number is the returned status. While
 * a LinePositionScope is alive, reads and rewinds also keep a line count, and errors posted then
 * carry it.
 */
#include "fileformat/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fileformat/line_position.h"
#include "fileformat/message_list.h"
#include "tests/support/message_fixture.h"

namespace {

TEST(ReadLineTest, LineFeedRemovedCarriageReturnKept) {
    // Only the line feed ends a line, so text with CR LF endings keeps its carriage return, and
    // later steps must treat that as white space. The last line needs no line feed.
    std::istringstream in("first\r\nsecond\nlast");
    char buffer[kLineBufferSize];
    ASSERT_TRUE(ReadLine(in, buffer));
    EXPECT_STREQ(buffer, "first\r");
    ASSERT_TRUE(ReadLine(in, buffer));
    EXPECT_STREQ(buffer, "second");
    ASSERT_TRUE(ReadLine(in, buffer));
    EXPECT_STREQ(buffer, "last");
    EXPECT_FALSE(ReadLine(in, buffer));
    EXPECT_FALSE(ReadLine(in, buffer));
}

TEST(ReadLineTest, LongestLineReadsWhole) {
    const std::string longest(kLineBufferSize - 1, 'x');
    // The terminating null takes one place in the buffer, hence the length of one less than its
    // size. The second text stops exactly at the limit, where the end of the stream must not be
    // mistaken for a line that is too long.
    for (const std::string& text : {longest + "\nnext", longest}) {
        SCOPED_TRACE(text.size());
        std::istringstream in(text);
        char buffer[kLineBufferSize];
        ASSERT_TRUE(ReadLine(in, buffer));
        EXPECT_EQ(std::string(buffer), longest);
    }
}

TEST(ReadLineTest, OverLongLineEndsTheStream) {
    // One character too many, then a line that must never be reached.
    std::istringstream in(std::string(kLineBufferSize, 'y') + "\nScale: 1\n");
    // Larger than the limit, so that a write past it would land in the '#' filling and show.
    char buffer[kLineBufferSize + 16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_FALSE(ReadLine(in, buffer));
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(std::string(buffer), std::string(kLineBufferSize - 1, 'y'));
    EXPECT_EQ(buffer[kLineBufferSize], '#');  // nothing written past the buffer
    // The failure is lasting: "Scale: 1" is still in the stream, but no later call gets to it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ReadLine(in, buffer));
    }
}

TEST(FirstWordTest, KeywordMatchesOnlyAWholeFirstWord) {
    struct Case {
        const char* line;
        bool matches;
    };
    // A word ends at white space, not at the colon, so the first word of "Scale:1.5" is all of it
    // and does not match. Case counts, and so does the missing colon in "Scale".
    const Case cases[] = {
        {"Scale: 1.5", true},  {"   Scale: 1.5", true},
        {"\tScale:\t2", true}, {"Scale:\r", true},  // a carriage return is white space
        {"Scale:1.5", false},  {"scale: 1.5", false},
        {"Scale", false},      {"Unit_Scale: 1", false},
        {"", false},           {"   \r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FirstWordIs(c.line, "Scale:"), c.matches);
        // MatchWord answers the other way round from FirstWordIs: 0 is a match. The last argument
        // 0 asks for silence, and a mismatch then returns 1 instead of a message group.
        EXPECT_EQ(MatchWord(c.line, "Scale:", 0), c.matches ? 0 : 1);
    }
    EXPECT_EQ(FirstWord("  {  x"), "{");
    EXPECT_EQ(FirstWord(" \r "), "");
}

using MatchWordTest = MessageGroupTest;

TEST_F(MatchWordTest, MismatchReportsBothTextsFromTheirFirstCharacter) {
    // Leading spaces are dropped from the keyword as well as from the line. Sharing the first four
    // letters is not enough for a match.
    EXPECT_EQ(MatchWord("      Colour : 1, 2, 3", "  Color", 1), Group());
    ExpectOnly("Expecting: \"Color\", Found: \"Colour : 1, 2, 3\"");
    EXPECT_EQ(Records()[0].text, "An error was encountered reading from a file");
}

TEST_F(MatchWordTest, MatchPostsNothingAndSilentMismatchPostsNothing) {
    EXPECT_EQ(MatchWord("Color : 1", "Color", 1), 0);
    EXPECT_EQ(MatchWord("Colour : 1", "Color", 0), 1);
    ExpectNone();
}

TEST_F(MatchWordTest, DetailCutTo255) {
    const std::string found(400, 'f');
    EXPECT_EQ(MatchWord(found.c_str(), "Color", 1), Group());
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    // The text before the found line has 28 characters, so with 400 more and the closing quote it
    // comes to 429. The cut to 255 leaves 227 of the f's and no closing quote.
    const std::string full = "Expecting: \"Color\", Found: \"" + found + "\"";
    EXPECT_EQ(records[0].detail, full.substr(0, 255));
}

using FindKeywordTest = MessageGroupTest;

TEST_F(FindKeywordTest, FindsTheFirstMatchingLineWhereverTheStreamStood) {
    std::istringstream in("Torvelle x\nScale:2\n  Scale: 3\nA: 1\nScale: 4\nB: 2\n");
    char buffer[kLineBufferSize];
    // Each round starts the search from a different place. With three lines skipped the wanted
    // line is already behind, and a search that did not go back would return "Scale: 4".
    for (int skipped = 0; skipped <= 6; ++skipped) {
        SCOPED_TRACE(skipped);
        // The flags must go first, since seekg does nothing on a stream whose fail bit is set.
        in.clear();
        in.seekg(0);
        for (int i = 0; i < skipped; ++i) {
            ReadLine(in, buffer);  // also runs past the end and into eof
        }
        char* line = nullptr;
        ASSERT_EQ(FindKeyword(in, &line, "Scale:", 3), 0);
        EXPECT_EQ(line, SharedLineBuffer());
        EXPECT_STREQ(line, "  Scale: 3");
    }
    ExpectNone();
}

TEST_F(FindKeywordTest, MissingKeywordPostsAtTheCallersLevel) {
    std::istringstream in("Scale:1\nVersion: 2.50\n");
    char* line = nullptr;
    // "Scale:1" is one word and does not count as the keyword. The last argument becomes the level
    // of the message, while the returned status is the group at either level.
    EXPECT_EQ(FindKeyword(in, &line, "Scale:", 3), Group());
    EXPECT_EQ(FindKeyword(in, &line, "{", 2), Group());
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Could not find: Scale:");
    EXPECT_EQ(records[0].detail, "Could not find: Scale:");
    EXPECT_EQ(records[0].level, 3);
    EXPECT_EQ(records[0].code, kCodeRead);
    EXPECT_EQ(records[1].detail, "Could not find: {");
    EXPECT_EQ(records[1].level, 2);
    // The pointer is set even when nothing was found, so callers must go by the status and not by
    // a non-null line.
    EXPECT_EQ(line, SharedLineBuffer());
}

TEST_F(FindKeywordTest, OverLongLineEndsTheSearch) {
    std::istringstream in(std::string(5000, 'z') + "\nScale: 1\n");
    char* line = nullptr;
    // The matching line after the long one is not reached, because the failed read ends the loop
    // just as the end of the stream would.
    EXPECT_EQ(FindKeyword(in, &line, "Scale:", 3), Group());
    ExpectOnly("Could not find: Scale:", 3);
}

}  // namespace

namespace {

using LinePositionTest = MessageGroupTest;

// An error keeps the line it arose on: counted by every read, set by a
// rewind, and none at the end of the stream or after the file's read.
TEST_F(LinePositionTest, ErrorsKeepTheLineTheyAroseOn) {
    std::istringstream in("Torvelle x\nScale: 1\nColour : 2\n");
    char buffer[kLineBufferSize];
    {
        // Counting lasts as long as this object, so the inner braces mark where errors stop being
        // given a line.
        const LinePositionScope lines;
        ReadLine(in, buffer);
        ReadLine(in, buffer);
        ReadLine(in, buffer);
        MatchWord(buffer, "Color", 1);  // error on line 3
        PostMessageAt(kCodeRead, 3, "a warning", "a warning");
        char* found = nullptr;
        ASSERT_EQ(FindKeyword(in, &found, "Scale:", 3), 0);
        MatchWord(found, "Pitch:", 1);  // line 2, after the rewind
        EXPECT_FALSE(ReadLine(in, buffer) && ReadLine(in, buffer));
        MatchWord("x", "Pitch:", 1);  // the stream has ended
    }
    MatchWord("x", "Pitch:", 1);  // after the read
    const auto records = Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].line, 3);
    EXPECT_EQ(records[1].line, 0) << "warnings keep no line";
    EXPECT_EQ(records[2].line, 2);
    EXPECT_EQ(records[3].line, 0);
    EXPECT_EQ(records[4].line, 0);
}

}  // namespace
