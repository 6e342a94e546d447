/*
 * Checks the text form of single "name : value" lines in both directions. The writing tests send
 * values to a string stream and compare the exact text; the reading tests pass C strings to the
 * readers, which get the expected name and a destination. A good read returns 0, while a failed
 * one returns the message group and posts one record saying what was expected, so the table runner
 * checks status, stored value and record together. The later tests join both halves by reading
 * written lines back, and repeat the work under a locale whose decimal separator is a comma.
 */
#include "fileformat/value_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fileformat/number_text.h"
#include "fileformat/text_scan.h"
#include "tests/support/comma_locale.h"
#include "tests/support/message_fixture.h"
#include "values/held_color.h"
#include "values/vec3.h"

namespace {

// ---- writing -------------------------------------------------------------

// A failed EXPECT_EQ on a value shows its channels, not its bytes.
TEST(ValuePrintTest, ColoursAndVectorsPrintTheirChannels) {
    EXPECT_EQ(testing::PrintToString(ColorRGB{1.0f, 2.5f, 255.0f}), "ColorRGB{1, 2.5, 255}");
    EXPECT_EQ(testing::PrintToString(Vec3{0.0f, -1.0f, 0.25f}), "Vec3{0, -1, 0.25}");
    // The wrapper prints its colour nested inside its own name, so a held colour can't be mistaken
    // for a plain one in a failure message.
    EXPECT_EQ(testing::PrintToString(HeldColor(ColorRGB{0.0f, 128.0f, 255.0f})),
              "HeldColor(ColorRGB{0, 128, 255})");
}

TEST(WriteValueTest, LabelPadsTheNameToTwentyAndKeepsLongNamesWhole) {
    std::ostringstream out;
    // Twelve spaces of indent come first and are not part of the padding: "Scale" has 5 characters
    // and gets 15 more spaces, then the separator. The label ends there, with no line feed.
    WriteLabel(out, "Scale", 12);
    EXPECT_EQ(out.str(), std::string(12, ' ') + "Scale               " + " : ");

    std::ostringstream longName;
    // At 25 characters the name is past the padded width. It is neither cut nor run into the
    // separator, because the reader needs the full name and a space before the colon.
    WriteLabel(longName, "A_Name_Of_25_Characters__", 0);
    EXPECT_EQ(longName.str(), "A_Name_Of_25_Characters__ : ");
}

TEST(WriteValueTest, EveryFormWritesItsValueText) {
    // One third is in the row because six digits would not bring the same float back; the row form
    // writes 0.33333334.
    const float row[4] = {1.0f, 0.1f, -2.5f, 1.0f / 3.0f};
    struct Case {
        const char* what;
        // The writers differ in their value types, so each is wrapped in a lambda that leaves only
        // the stream open and fits one function type.
        std::function<int32_t(std::ostream&)> write;
        std::string value;
    };
    // Numbers without a word of their own still write a valid word, but not by one common rule:
    // sampling 9 and mapping -1 give the last word of their lists, end mode 7 gives HOLD, the word
    // for 0. Text is cut at its first line feed, since "a\n}\nb" would otherwise put a lone brace
    // on a line of its own.
    const std::vector<Case> cases = {
        {"integer", [](auto& s) { return WriteWholeNumber(s, "N", -42, 0); }, "-42"},
        {"decimal", [](auto& s) { return WriteDecimal(s, "N", 0.1f, 0); }, "0.1"},
        {"decimal whole", [](auto& s) { return WriteDecimal(s, "N", 2.0f, 0); }, "2"},
        {"decimal large", [](auto& s) { return WriteDecimal(s, "N", 12345678.0f, 0); },
         "1.23457e+07"},
        {"fraction", [](auto& s) { return WriteFraction(s, "N", 0.25f, 0); }, "0.25"},
        {"colour clamped",
         [](auto& s) {
             // Each channel is clamped to 0..255 by itself on writing: 300 becomes 255, -4 becomes
             // 0, and 0.5 is kept, not rounded to a whole number.
             return WriteColor(s, "N", ColorRGB{300.0f, -4.0f, 0.5f}, 0);
         },
         "255, 0, 0.5"},
        {"true", [](auto& s) { return WriteTruth(s, "N", true, 0); }, "TRUE"},
        {"false", [](auto& s) { return WriteTruth(s, "N", false, 0); }, "FALSE"},
        {"sampling 0", [](auto& s) { return WriteSampling(s, "N", 0, 0); }, "NONE"},
        {"sampling 1", [](auto& s) { return WriteSampling(s, "N", 1, 0); }, "RECENTER"},
        {"sampling other", [](auto& s) { return WriteSampling(s, "N", 9, 0); }, "SSAMPLE"},
        {"mapping 1", [](auto& s) { return WriteMapping(s, "N", 1, 0); }, "CYLINDRICAL_2D"},
        {"mapping 4", [](auto& s) { return WriteMapping(s, "N", 4, 0); }, "CYLINDRICAL_3D"},
        {"mapping other", [](auto& s) { return WriteMapping(s, "N", -1, 0); }, "SPHERICAL_3D"},
        {"text", [](auto& s) { return WriteText(s, "N", "two words ", 0); }, "two words "},
        {"empty text", [](auto& s) { return WriteText(s, "N", "", 0); }, ""},
        {"text cut at line feed", [](auto& s) { return WriteText(s, "N", "a\n}\nb", 0); }, "a"},
        {"four numbers", [&](auto& s) { return WriteFourNumbers(s, "N", row, 0); },
         "1, 0.1, -2.5, 0.33333334"},
        {"end mode 1", [](auto& s) { return WriteEndMode(s, "N", 1, 0); }, "REPEAT"},
        {"end mode 2", [](auto& s) { return WriteEndMode(s, "N", 2, 0); }, "MIRROR"},
        {"end mode other", [](auto& s) { return WriteEndMode(s, "N", 7, 0); }, "HOLD"},
        {"spline point",
         [](auto& s) {
             // The second number comes out with ten significant digits, so 0.1f is 0.1000000015
             // here although the four-number row writes the same float as 0.1.
             return WriteSplinePoint(s, "N", SplinePointText{0.5f, 0.1f, true, false}, 0);
         },
         "0.5, 0.1000000015, TRUE, FALSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        EXPECT_EQ(c.write(out), 0);
        // "N" is padded with 19 spaces before the separator, and each form ends its line itself,
        // even when the value is empty.
        EXPECT_EQ(out.str(), "N                    : " + c.value + "\n");
    }
}

TEST(WriteValueTest, ExactRowsReturnToSixDigits) {
    std::ostringstream out;
    // The row uses as many digits as each float needs: 123456792 takes eight, and negative zero
    // keeps its sign. The decimal written next to the same stream must be back at six digits,
    // 0.123456789 giving 0.123457, so the row may leave no precision behind.
    const float row[4] = {0.1f, -0.0f, 1e-30f, 123456792.0f};
    WriteFourNumbers(out, "Trans_0", row, 12);
    WriteDecimal(out, "Scale", 0.123456789f, 12);
    EXPECT_EQ(out.str(),
              "            Trans_0              : 0.1, -0, 1e-30, 1.2345679e+08\n"
              "            Scale                : 0.123457\n");
}

// The fewest digits that read back as the same float, across every
// exponent: the reader gets back exactly the bits that were written.
TEST(WriteValueTest, ExactDigitsReadBackAsTheSameFloat) {
    // A fixed seed makes a failure repeatable. The arithmetic wraps at 32 bits, and each state
    // serves directly as the bit pattern of a float, which reaches both signs, subnormals and very
    // large values.
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        float value = 0.0f;
        std::memcpy(&value, &state, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        char text[kNumberTextSize];
        const size_t length = FormatExact(text, value);
        float read = 0.0f;
        TextScan scan(text);
        ASSERT_TRUE(scan.Float(&read)) << text;
        // Bytes are compared because == would accept 0 for a written -0.
        ASSERT_EQ(std::memcmp(&read, &value, sizeof read), 0) << text;
        // Never more significant digits than a float needs.
        size_t digits = 0;
        // Counts significant digits only: zeros before the first other digit are skipped, sign and
        // point are no digits, and the loop stops at the exponent. 1.2345679e+08 counts as 8,
        // 0.0123 as 3.
        for (size_t c = 0; c < length && text[c] != 'e'; ++c) {
            // isdigit is undefined for negative values other than EOF, hence the cast from char.
            if (std::isdigit(static_cast<unsigned char>(text[c])) != 0 &&
                (digits > 0 || text[c] != '0')) {
                ++digits;
            }
        }
        // Nine significant decimal digits are enough to tell any two 32-bit floats apart, so a
        // longer text would not be the shortest one.
        ASSERT_LE(digits, 9u) << text;
    }
    char text[kNumberTextSize];
    // The argument is the float just above half pi, so the cosine is a tiny negative number. Seven
    // digits already identify it, where a fixed nine would give -4.37113883e-08.
    FormatExact(text, std::cos(1.5707964f));
    EXPECT_STREQ(text, "-4.371139e-08");
}

// ---- reading -------------------------------------------------------------

template <class T>
struct ReadCase {
    const char* line;
    T stored;            // the destination afterwards
    std::string detail;  // the record posted, empty for none
};

// Runs a table of lines through one reader. The readers take no group argument, yet a failed one
// must return the fixture's group, so status and posted record are checked against the same group.
class ReadValueTest : public MessageGroupTest {
  protected:
    // Each case starts from initial; a case with a detail must post exactly
    // that one record (level 2, code 6) and return the group.
    template <class T, class Read>
    void Run(Read read, T initial, const std::vector<ReadCase<T>>& cases) {
        for (const ReadCase<T>& c : cases) {
            SCOPED_TRACE(c.line);
            // Failing cases follow one another in the tables and ExpectOnly wants a single record,
            // so what the previous case posted has to go first.
            RemoveMessages(group_, 0);
            // Starting afresh each time shows which parts a failed read left alone; a value
            // carried over from the previous case would hide that.
            T value = initial;
            const int32_t status = read(c.line, &value);
            // The comparison is exact, also for floats, so the expected values have to be the very
            // floats the reader stores. It asks no more of T than an equality operator.
            EXPECT_TRUE(value == c.stored);
            if (c.detail.empty()) {
                EXPECT_EQ(status, 0);
                ExpectNone();
            } else {
                EXPECT_EQ(status, Group());
                ExpectOnly(c.detail);
            }
        }
    }
};

// The record quotes the whole line, not just the name that was found. "Scales" begins with "Scale"
// and is still refused, so names are compared in full.
const std::string kWrongName = "Expecting: \"Scale\", Found: \"Scales : 2\"";

TEST_F(ReadValueTest, WholeNumber) {
    // White space, a tab included, ends the name. In "Scale: 12" the colon therefore belongs to
    // the name and the name is reported as wrong, while "Scale 12" passes the name check and fails
    // on the number. Text after the number is ignored.
    Run<int32_t>([](const char* l, int32_t* v) { return ReadWholeNumber(l, "Scale", v); }, 7,
                 {
                     {"            Scale                : 12", 12, ""},
                     {"Scale : -3 and the rest is ignored\r", -3, ""},
                     {"Scale\t:\t5", 5, ""},
                     {"Scale : x", 7, "Scale, Expecting a whole number"},
                     {"Scale :", 7, "Scale, Expecting a whole number"},
                     {"Scale 12", 7, "Scale, Expecting a whole number"},
                     {"Scale: 12", 7, "Expecting: \"Scale\", Found: \"Scale: 12\""},
                     {"Scales : 2", 7, kWrongName},
                 });
}

TEST_F(ReadValueTest, DecimalNumber) {
    // 123456789 is 1.23457e+08 in six digits and so is stored as 123457000. A comma ends the
    // number without an error, which makes "1,5" a good line with the value 1.
    Run<float>([](const char* l, float* v) { return ReadDecimal(l, "Scale", v); }, 7.0f,
               {
                   {"Scale : 1.5", 1.5f, ""},
                   {"Scale : -2e3", -2000.0f, ""},
                   // Kept as its six-digit text reads back, as a save writes it.
                   {"Scale : 0.54444444444444444", 0.544444f, ""},
                   {"Scale : 123456789", 123457000.0f, ""},
                   {"Scale : 1,5", 1.0f, ""},
                   {"Scale : .", 7.0f, "Scale, Expecting a decimal number"},
                   {"Scales : 2", 7.0f, kWrongName},
               });
}

TEST_F(ReadValueTest, FractionIsClampedAndABadLineStoresNothing) {
    // A number outside 0..1 is pulled to the nearer end and counts as success; only a value that
    // isn't a number posts a record and leaves the 0.5.
    Run<float>([](const char* l, float* v) { return ReadFraction(l, "Scale", v); }, 0.5f,
               {
                   {"Scale : 0.25", 0.25f, ""},
                   {"Scale : 1.5", 1.0f, ""},
                   {"Scale : -0.5", 0.0f, ""},
                   {"Scale : high", 0.5f, "Scale, Expecting a number between 0.0 and 1.0"},
                   {"Scales : 2", 0.5f, kWrongName},
               });
}

// A short line keeps the channels it gave, clamped like a whole colour.
TEST_F(ReadValueTest, ColourClampsAndAShortLineKeepsWhatWasReadClamped) {
    // Three different channels show which ones were replaced. "300, -5" stores 255 and 0, leaves
    // the blue 3, and still fails. Without commas, as in "300 -5 7", reading stops after the first
    // channel.
    const ColorRGB start{1.0f, 2.0f, 3.0f};
    const std::string bad = "Scale, Expecting 'Red, Green, Blue'";
    Run<ColorRGB>(
        [](const char* l, ColorRGB* v) { return ReadColor(l, "Scale", v); }, start,
        {
            {"Scale : 10, 20.5, 30", {10.0f, 20.5f, 30.0f}, ""},
            {"Scale : 300, -5, 128", {255.0f, 0.0f, 128.0f}, ""},
            {"Scale : 66.3000011, 0.1234567, 254.9999999", {66.3f, 0.123457f, 255.0f}, ""},
            {"Scale : 300, -5", {255.0f, 0.0f, 3.0f}, bad},
            {"Scale : 2362", {255.0f, 2.0f, 3.0f}, bad},
            {"Scale : 300 -5 7", {255.0f, 2.0f, 3.0f}, bad},
            {"Scale : red", start, bad},
            {"Scales : 2", start, kWrongName},
        });
}

TEST_F(ReadValueTest, VectorAndFourNumbersKeepWhatWasRead) {
    const std::string badVector = "Trans_0, Expecting 'x, y, and z values.'";
    // Components are stored one by one as they are read, so "1, 2" replaces x and y, keeps z at 9
    // and reports the line. Text after the third number does no harm.
    Run<Vec3>([](const char* l, Vec3* v) { return ReadVector(l, "Trans_0", v); },
              Vec3{9.0f, 9.0f, 9.0f},
              {
                  {"Trans_0 : 1, -2, 3e2 junk", {1.0f, -2.0f, 300.0f}, ""},
                  {"Trans_0 : 1, 2", {1.0f, 2.0f, 9.0f}, badVector},
              });

    using Row = std::array<float, 4>;
    const std::string badRow = "Trans_0, Expecting 'x, y, z, and w values.'";
    // 0.1000000015 is the ten-digit text of 0.1f and must come back as that same float.
    Run<Row>([](const char* l, Row* v) { return ReadFourNumbers(l, "Trans_0", v->data()); },
             Row{9.0f, 9.0f, 9.0f, 9.0f},
             {
                 {"        Trans_0 : 1, 0.1000000015, 0, 4", {1.0f, 0.1f, 0.0f, 4.0f}, ""},
                 {"Trans_0 : 1, 2, 3", {1.0f, 2.0f, 3.0f, 9.0f}, badRow},
                 {"Trans_0 : none", {9.0f, 9.0f, 9.0f, 9.0f}, badRow},
             });
}

TEST_F(ReadValueTest, TruthWord) {
    const std::string expecting = "Flag, Expecting: TRUE/FALSE, Found: ";
    // Words match in full and in exact case. A trailing carriage return is not part of the word,
    // and a missing word leaves nothing after "Found: ".
    Run<bool>([](const char* l, bool* v) { return ReadTruth(l, "Flag", v); }, true,
              {
                  {"Flag : FALSE", false, ""},
                  {"Flag : TRUE\r", true, ""},
                  {"Flag : true", true, expecting + "true"},
                  {"Flag : FALSEHOODS_AND_MORE", true, expecting + "FALSEHOODS_AND_MORE"},
                  {"Flag :", true, expecting},
              });
    // The detail of a word form is cut to 100 characters.
    RemoveMessages(group_, 0);
    bool value = false;
    const std::string word(300, 'T');
    EXPECT_EQ(ReadTruth(("Flag : " + word).c_str(), "Flag", &value), Group());
    // The limit covers the whole detail, not just the word: the leading text takes 36 characters,
    // so 64 of the 300 letters remain.
    ExpectOnly((expecting + word).substr(0, 100));
}

TEST_F(ReadValueTest, SamplingMappingAndEndModeWords) {
    const std::string sampling = "S, Expecting: NONE/RECENTER/SSAMPLE, Found: ";
    // 9 has no word, so it can only be left in the destination if nothing was stored.
    Run<int32_t>([](const char* l, int32_t* v) { return ReadSampling(l, "S", v); }, 9,
                 {
                     {"S : NONE", 0, ""},
                     {"S : RECENTER", 1, ""},
                     {"S : SSAMPLE", 2, ""},
                     {"S : ssample", 9, sampling + "ssample"},
                 });
    const std::string mapping =
        "M, Expecting: PLANAR_2D/CYLINDRICAL_2D/SPHERICAL_2D/PLANAR_3D/CYLINDRICAL_3D/"
        "SPHERICAL_3D, Found: ";
    // The 2D words are 0 to 2 and the 3D words 3 to 5, in the order the message lists them. A word
    // that merely starts with a known one is refused and quoted in full.
    Run<int32_t>([](const char* l, int32_t* v) { return ReadMapping(l, "M", v); }, 9,
                 {
                     {"M : PLANAR_2D", 0, ""},
                     {"M : CYLINDRICAL_2D", 1, ""},
                     {"M : SPHERICAL_2D", 2, ""},
                     {"M : PLANAR_3D", 3, ""},
                     {"M : CYLINDRICAL_3D", 4, ""},
                     {"M : SPHERICAL_3D", 5, ""},
                     {"M : SPHERICAL_3D_AND_MORE", 9, mapping + "SPHERICAL_3D_AND_MORE"},
                 });
    const std::string endMode = "B-Spline, Expecting: HOLD/REPEAT/MIRROR, Found: ";
    Run<int32_t>([](const char* l, int32_t* v) { return ReadEndMode(l, "B-Spline", v); }, 9,
                 {
                     {"B-Spline : HOLD", 0, ""},
                     {"B-Spline : REPEAT", 1, ""},
                     {"B-Spline : MIRROR", 2, ""},
                     {"B-Spline : Mirror", 9, endMode + "Mirror"},
                 });
    // Word details are cut to 200 characters.
    RemoveMessages(group_, 0);
    int32_t value = 0;
    const std::string word(500, 'W');
    EXPECT_EQ(ReadMapping(("M : " + word).c_str(), "M", &value), Group());
    // The list of words already fills 98 characters here, leaving 102 for the word that was found.
    ExpectOnly((mapping + word).substr(0, 200));
}

TEST_F(ReadValueTest, TextRunsToTheFirstCharacterOutsideTheSet) {
    // Leading spaces are dropped and trailing ones kept. A tab, a carriage return and 0xFF end the
    // text, while 0xE9 and 0xFE belong to it. An empty value is a good read that replaces "old". T
    // is named because it would otherwise be deduced from the literal as a char pointer.
    Run<std::string>([](const char* l, std::string* v) { return ReadText(l, "Label", v); }, "old",
                     {
                         {"Label : two words  ", "two words  ", ""},
                         {"Label :    lead", "lead", ""},
                         {"Label : x\r", "x", ""},
                         {"Label : a\tb", "a", ""},
                         {"Label : caf\xe9 \xfe!", "caf\xe9 \xfe!", ""},
                         {"Label : a\xff", "a", ""},
                         {"Label :", "", ""},
                         {"Label : \r", "", ""},
                         {"Labels : x", "old", "Expecting: \"Label\", Found: \"Labels : x\""},
                     });
}

TEST_F(ReadValueTest, LinesLongerThanTheLineBufferAreReadBounded) {
    // Callers may hand over text that did not come through ReadLine.
    const std::string huge(5000, 'a');
    std::string text;
    EXPECT_EQ(ReadText(("Label : " + huge).c_str(), "Label", &text), 0);
    // The cut is silent: the status is 0 and the first 2047 characters of the value, not counting
    // the label, are kept.
    EXPECT_EQ(text, huge.substr(0, 2047));
    bool flag = true;
    EXPECT_EQ(ReadTruth(("Flag : " + huge).c_str(), "Flag", &flag), Group());
    // An overlong word is an error for a flag, and the destination keeps its old value.
    EXPECT_TRUE(flag);
}

TEST_F(ReadValueTest, SplinePoint) {
    const SplinePointText start{9.0f, 9.0f, false, true};
    const std::string bad = "B-Spline-P, Expecting 'x, y, bool, bool values.'";
    // Numbers and flags are stored by different rules. The two numbers are kept only when the
    // whole line reads, so "1, 2, TRUE" leaves both at 9, but its flag is already set to true. An
    // unknown word such as "maybe" is accepted and changes nothing, whereas a digit in its place
    // makes the line fail.
    Run<SplinePointText>(
        [](const char* l, SplinePointText* v) { return ReadSplinePoint(l, "B-Spline-P", v); },
        start,
        {
            {"B-Spline-P : 0.5, 0.25, TRUE, FALSE", {0.5f, 0.25f, true, false}, ""},
            // Another word leaves the flag; a long word matches nothing.
            {"B-Spline-P : 1, 2, maybe, TRUEANDLONGERTHANROOM", {1.0f, 2.0f, false, true}, ""},
            {"B-Spline-P : 1, 2, TRUEANDLONGERTHANROOM, FALSE", {1.0f, 2.0f, false, false}, ""},
            // A short line still applies the flag word it read.
            {"B-Spline-P : 1, 2, TRUE", {9.0f, 9.0f, true, true}, bad},
            {"B-Spline-P : 1, 2", start, bad},
            {"B-Spline-P : 1, 2, 3, 4", start, bad},
        });
}

TEST_F(ReadValueTest, WrittenLinesReadBack) {
    // The values are chosen to survive their text: 0.333333 has just six digits, while a third
    // would come back changed. Lines must be read in the order written, as each reader insists on
    // its own name.
    std::ostringstream out;
    WriteColor(out, "Color", ColorRGB{63.0f, 146.0f, 237.0f});
    WriteDecimal(out, "Scale", 0.333333f);
    WriteMapping(out, "Mapping", 3);
    WriteText(out, "Label", "a label");
    std::istringstream in(out.str());
    std::string line;
    ColorRGB color;
    float scale = 0.0f;
    int32_t mapping = 0;
    std::string label;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ReadColor(line.c_str(), "Color", &color), 0);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ReadDecimal(line.c_str(), "Scale", &scale), 0);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ReadMapping(line.c_str(), "Mapping", &mapping), 0);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ReadText(line.c_str(), "Label", &label), 0);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(color, (ColorRGB{63.0f, 146.0f, 237.0f}));
    EXPECT_EQ(scale, 0.333333f);
    EXPECT_EQ(mapping, 3);
    EXPECT_EQ(label, "a label");
    ExpectNone();
}

TEST_F(ReadValueTest, CommaLocaleOfTheHostChangesNothing) {
    CommaLocale comma(LC_ALL);
    if (!comma.Installed()) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    }
    std::ostringstream out;
    WriteDecimal(out, "Scale", 2.5f);
    const float row[4] = {0.5f, 1.0f, 1.5f, 2.0f};
    WriteFourNumbers(out, "Trans_0", row);
    float scale = 0.0f;
    // A reader that followed the host's separator would stop at the point and store 0 instead of
    // 0.75.
    const int32_t status = ReadDecimal("Scale : 0.75", "Scale", &scale);
    // The comma locale covers the writing and reading alone; the results are compared after the
    // former locale is back.
    comma.Restore();
    // No indent was passed to the writers, so the twelve leading spaces are their default.
    EXPECT_EQ(out.str(),
              "            Scale                : 2.5\n"
              "            Trans_0              : 0.5, 1, 1.5, 2\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scale, 0.75f);
}

}  // namespace
