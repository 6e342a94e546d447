/*
 * Checks a cursor that reads numbers, words and text runs from a C string and moves past what it
 * took. Decimals are compared with ScanText as the reference, over hand-picked, random and
 * well-formed texts, for value, sign and end position. The other tests fix the limits: whole
 * numbers outside their type are refused or clamped depending on the call, words stop at the size
 * of the buffer, and text ends at the first byte outside 32 to 254. A failed number read must
 * leave the destination as it was.
 */
#include "fileformat/text_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "fileformat/number_text.h"

namespace {

// The scan reads a number exactly where the C library's scan would, to the
// same value and the same next character, for every finite number.
TEST(TextScanTest, DecimalsReadAsTheCScanReadsThem) {
    // Edge shapes by hand: cut-off exponents, hexadecimal, a second point, subnormals, overflow,
    // names such as "nan", and signs or points without digits.
    std::vector<std::string> texts = {
        "0",
        "1",
        "-1",
        "+2.5",
        ".5",
        "-.25",
        "5.",
        "1e3",
        "1E-3",
        "2.5e+10",
        "007",
        "1.5,",
        "3|",
        " \t 4",
        "1e",
        "1e+",
        "2.5.3",
        "12abc",
        "0x1p3",
        "0X1A",
        "1e-50",
        "3.4e38",
        "-0",
        "1.17549435e-38",
        "0.1",
        "16777217",
        "1e39",
        "nan",
        "inf",
        "-Infinity",
        "+",
        "-",
        ".",
        "e5",
        "",
        "1,5",
        "1.0000000596046448",
        "123456789012345678901234567890",
    };
    // A fixed seed repeats the same texts from run to run, so a failure can be reproduced.
    std::mt19937 random(7);
    // The piece string has 14 characters, at 0 to 13; an upper bound of 14 would pick its
    // terminating null.
    std::uniform_int_distribution<int> pick(0, 13);
    const char kPieces[] = "0123456789.e-+";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int j = 0; j < length; ++j) {
            text.push_back(kPieces[pick(random)]);
        }
        texts.push_back(text);
    }
    // Well-formed decimals of up to nine digits and small exponents: the
    // shapes that saved files hold, read by a shorter way than the others.
    std::uniform_int_distribution<int> digitCount(1, 9);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-13, 13);
    for (int i = 0; i < 20000; ++i) {
        // Every third text is negative; a multiple of 7 gets a plus unless it is also a multiple
        // of 3, so 7 gives "+" and 21 gives "-".
        std::string text = i % 3 == 0 ? "-" : (i % 7 == 0 ? "+" : "");
        const int digits = digitCount(random);
        // The point may fall before any digit or after the last. With three digits, 0 gives
        // ".123", while 3 is not reached by the loop and gives "123" without a point.
        const int point = static_cast<int>(random() % static_cast<uint32_t>(digits + 1));
        for (int j = 0; j < digits; ++j) {
            if (j == point) {
                text.push_back('.');
            }
            text.push_back(static_cast<char>('0' + digit(random)));
        }
        if (i % 2 == 0) {
            text += (i % 4 == 0 ? "e" : "E") + std::to_string(exponent(random));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE("\"" + text + "\"");
        float expected = 0.0f;
        int used = 0;
        // %n stores how many characters were consumed and is not counted in the result, so 1 means
        // that the number was read.
        const bool cRead = ScanText(text.c_str(), "%f%n", &expected, &used) == 1;
        TextScan scan(text.c_str());
        float value = -7.0f;
        const bool read = scan.Float(&value);
        // Infinity and NaN count as refusals here even where the C scan accepts them: "1e39"
        // overflows a float to infinity, so Float must return false.
        if (cRead && std::isfinite(expected)) {
            ASSERT_TRUE(read);
            EXPECT_EQ(value, expected);
            // Needed besides the comparison above, because -0 and 0 compare equal.
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
            EXPECT_EQ(scan.Position() - text.c_str(), used);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(value, -7.0f);  // nothing stored
        }
    }
}

TEST(TextScanTest, WholeNumbersOutsideTheirFieldAreNone) {
    struct Case {
        const char* text;
        bool read;
        int32_t value;
        bool saturatedRead;
        int32_t saturated;
    };
    // The lowest value is spelled as a subtraction because 2147483648 does not fit a 32-bit int.
    // Int refuses what lies outside the range and leaves the 0 in place, while SaturatedInt goes
    // to the nearer end; without digits both fail.
    const Case cases[] = {
        {"2147483647", true, 2147483647, true, 2147483647},
        {"-2147483648", true, -2147483647 - 1, true, -2147483647 - 1},
        {"2147483648", false, 0, true, 2147483647},
        {"99999999999", false, 0, true, 2147483647},
        {"-99999999999999999999999", false, 0, true, -2147483647 - 1},
        {"+12x", true, 12, true, 12},
        {"-", false, 0, false, 0},
        {"x1", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 0;
        EXPECT_EQ(TextScan(c.text).Int(&value), c.read);
        EXPECT_EQ(value, c.value);
        int32_t saturated = 0;
        EXPECT_EQ(TextScan(c.text).SaturatedInt(&saturated), c.saturatedRead);
        EXPECT_EQ(saturated, c.saturated);
    }
    uint32_t frame = 9;
    // A minus sign is refused instead of wrapping round to a large number, and 4294967295 is the
    // last value that fits.
    EXPECT_FALSE(TextScan("-5").Unsigned(&frame));
    EXPECT_FALSE(TextScan("4294967296").Unsigned(&frame));
    EXPECT_TRUE(TextScan("4294967295").Unsigned(&frame));
    EXPECT_EQ(frame, 4294967295u);
}

// Words and text runs stop at their buffer, as a width in a pattern does.
TEST(TextScanTest, WordsStayInTheirBuffer) {
    char word[4] = "zzz";
    TextScan scan("  abcdef ghi");
    // Leading blanks are skipped, then three letters and the terminator fill the four bytes. The
    // cursor stops inside the word, so the next read goes on at "def ghi".
    EXPECT_TRUE(scan.Word(word, sizeof word));
    EXPECT_STREQ(word, "abc");
    char rest[16];
    EXPECT_TRUE(scan.TextRange(rest, sizeof rest));
    EXPECT_STREQ(rest, "def ghi");
    char letters[8];
    EXPECT_FALSE(TextScan("1abc").Letters(letters, sizeof letters));
    EXPECT_FALSE(TextScan("\x01text").TextRange(rest, sizeof rest));
}

// The one byte-range rule of text values: 32 to 254 stay, the ends just
// outside them end the text.
TEST(TextScanTest, TextRangeKeepsBytes32To254) {
    struct Case {
        std::string text;
        size_t kept;
    };
    // The literals are split after a hex escape because the escape would otherwise swallow the
    // following "b" or "c" as another hex digit.
    const Case cases[] = {
        {"plain text", 10},
        {std::string("a\x1f"
                     "b"),
         1},  // 31
        {std::string(" \x7f\xfe"
                     "b"),
         4},  // 32, 127 and 254 stay
        {std::string("ab\xff"
                     "c"),
         2},  // 255
        {"line\nnext", 4},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextRangePrefix(c.text).size(), c.kept);
        char out[32] = {};
        // An empty run reports false. The case with a leading space keeps it, so TextRange does
        // not skip blanks as Word does.
        EXPECT_EQ(TextScan(c.text.c_str()).TextRange(out, sizeof out), c.kept > 0);
        EXPECT_EQ(std::string(out), c.text.substr(0, c.kept));
    }
}

}  // namespace
