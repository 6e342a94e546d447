/*
 * Checks the text form of a tweaker: reading a "Tweaker" block from a stream, writing it back, and
 * the messages that faulty input leaves behind. Small helpers build blocks line by line, with
 * three "Tweak" lines for each tweak: kind word, name, value. Read returns 0 when nothing was
 * reported and otherwise the value of the fixture's Group(), whose records the tests then inspect.
 * The tests also pin down which faults are silent and which are reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/message_fixture.h"
#include "tweaks/tweak_classes.h"
#include "tweaks/tweaker.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, which is why the round trip
// test first asserts that the text is not empty.
std::string FileText(const char* name) {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR "/tweaks/") + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Written(QM_Tweaker& tweaker) {
    std::ostringstream out;
    EXPECT_EQ(tweaker.Write(out, nullptr), 0);
    return out.str();
}

// The block of a file: from its "Tweaker" line on.
std::string BlockOf(const std::string& text) {
    // The text must contain the line: without it find returns npos and substr throws
    // std::out_of_range.
    return text.substr(text.find("Tweaker\n"));
}

std::string Block(const std::string& body) {
    return "Tweaker\n{\n" + body + "}\n";
}

// The label's padding is part of the format as these tests feed it to the reader.
std::string Line(const std::string& value) {
    return "    Tweak                : " + value + "\n";
}

using TweakerText = MessageGroupTest;

TEST_F(TweakerText, BlockReadAndWrittenGivesTheSameText) {
    const std::string file = FileText("all_kinds.txt");
    ASSERT_FALSE(file.empty());
    QM_Tweaker tweaker;
    std::istringstream in(file);
    EXPECT_EQ(tweaker.Read(in, nullptr), 0);
    ASSERT_EQ(tweaker.Count(), 10);
    const auto* color = TweakAs<QM_Tweak_Color>(tweaker.FindByName("Base Colour"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->Value(), (ColorRGB{255, 128, 0}));
    EXPECT_STREQ(TweakAs<QM_Tweak_String>(tweaker.FindByName("Label"))->Text(), "two words");
    EXPECT_FALSE(tweaker.Last()->HasName());

    const std::string written = Written(tweaker);
    // The comparison is exact, spacing included, so a change in how a value is formatted shows up
    // here.
    EXPECT_EQ(written, BlockOf(file));
    // Reading the written text once more shows that the output is itself valid input and that a
    // second pass changes nothing.
    QM_Tweaker again;
    std::istringstream second(written);
    EXPECT_EQ(again.Read(second, nullptr), 0);
    EXPECT_EQ(Written(again), written);
    ExpectNone();
}

// The document reads its other blocks from the same stream first, so the
// tweaker must find its block from the start whatever state the stream is in.
TEST_F(TweakerText, BlockIsFoundFromTheStartOfAStreamReadToItsEnd) {
    std::istringstream in(FileText("all_kinds.txt"));
    std::string skipped;
    // The getline that finds nothing more ends the loop and sets both eofbit and failbit. A seek
    // on a stream with failbit set does nothing, so Read has to clear the state before it can go
    // back to the start.
    while (std::getline(in, skipped)) {
    }
    ASSERT_TRUE(in.eof() && in.fail());
    QM_Tweaker tweaker;
    EXPECT_EQ(tweaker.Read(in, nullptr), 0);
    EXPECT_EQ(tweaker.Count(), 10);
    ExpectNone();
}

TEST_F(TweakerText, EmptyTweakerWritesAnEmptyBlock) {
    QM_Tweaker tweaker;
    EXPECT_EQ(Written(tweaker), "Tweaker\n{\n}\n");
}

TEST_F(TweakerText, NoBlockMeansNoTweaksAndNoMessage) {
    QM_Tweaker tweaker;
    std::istringstream in("Torvelle\n{\n}\n");
    EXPECT_EQ(tweaker.Read(in, nullptr), 0);
    EXPECT_EQ(tweaker.Count(), 0);
    ExpectNone();
}

TEST_F(TweakerText, UnknownKindWordEndsTheBlockSilently) {
    QM_Tweaker tweaker;
    // The misspelt second kind word stops reading at that point: A is kept, while B and even the
    // well-formed C behind it are not read. The result is still 0.
    std::istringstream in(Block(Line("IF_FLOAT") + Line("A") + Line("1") + Line("IF_FLAOT") +
                                Line("B") + Line("2") + Line("IF_INT") + Line("C") + Line("3")));
    EXPECT_EQ(tweaker.Read(in, nullptr), 0);
    ASSERT_EQ(tweaker.Count(), 1);
    EXPECT_STREQ(tweaker.First()->Name(), "A");
    ExpectNone();
}

TEST_F(TweakerText, BadValueDropsTheTweakAndReadingGoesOn) {
    QM_Tweaker tweaker;
    // The fault lies in the third line of the tweak, so the next line is again a kind word and the
    // integer tweak can be read normally.
    std::istringstream in(Block(Line("IF_FLOAT") + Line("Broken") + Line("abc") + Line("IF_INT") +
                                Line("Kept") + Line("3")));
    EXPECT_EQ(tweaker.Read(in, nullptr), Group());
    ASSERT_EQ(tweaker.Count(), 1);
    EXPECT_STREQ(tweaker.First()->Name(), "Kept");
    const auto records = Records();
    // One fault gives two records: a warning that names the block being read, then the error
    // itself.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].detail, "Starting Read: Tweaker");
    EXPECT_EQ(records[0].level, kLevelWarning);
    EXPECT_EQ(records[1].detail, "Tweak, Expecting a decimal number");
    EXPECT_EQ(records[1].level, kLevelError);
}

TEST_F(TweakerText, MissingBracesAreToleratedOrReported) {
    {
        SCOPED_TRACE("no closing brace: the block ends with the stream");
        QM_Tweaker tweaker;
        // All three lines of the tweak are there, so it is complete and kept; just the brace is
        // absent.
        std::istringstream in("Tweaker\n{\n" + Line("IF_BOOL") + Line("On") + Line("TRUE"));
        EXPECT_EQ(tweaker.Read(in, nullptr), 0);
        EXPECT_EQ(tweaker.Count(), 1);
        ExpectNone();
    }
    {
        SCOPED_TRACE("no opening brace: reported, the rest is still read");
        QM_Tweaker tweaker;
        // The line with "(" is used up in place of the brace, so the tweak's lines behind it are
        // still read in step.
        std::istringstream in("Tweaker\n(\n" + Line("IF_BOOL") + Line("On") + Line("TRUE") + "}\n");
        EXPECT_EQ(tweaker.Read(in, nullptr), Group());
        EXPECT_EQ(tweaker.Count(), 1);
        const auto records = Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].detail, "Expecting: \"{\", Found: \"(\"");
    }
}

TEST_F(TweakerText, BlockCutShortIsReported) {
    QM_Tweaker tweaker;
    // Here the stream ends inside a tweak, after kind and name but before the value. Unlike an
    // absent closing brace this is reported, and the half-read tweak is not added.
    std::istringstream in("Tweaker\n{\n" + Line("IF_INT") + Line("Last"));
    EXPECT_EQ(tweaker.Read(in, nullptr), Group());
    EXPECT_EQ(tweaker.Count(), 0);
}

}  // namespace
