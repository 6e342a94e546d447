#include "fileformat/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/comma_locale.h"

namespace {

TEST(NumberTextTest, GeneralNotation) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {1.5, 6, "1.5"},
        {2.0, 6, "2"},
        {0.1f, 6, "0.1"},
        {1234567.0, 6, "1.23457e+06"},
        {0.00001, 6, "1e-05"},
        {-3.25, 6, "-3.25"},
        {0.1f, 10, "0.1000000015"},
        {1.0 / 3.0, 10, "0.3333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText(c.value, c.digits), c.text);
    }
}

// What a six-digit save reads back as, through the C library itself.
float WrittenAndReadBack(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    float read = 0.0f;
    return std::sscanf(text, "%f", &read) == 1 ? read : value;
}

TEST(NumberTextTest, AsWrittenIsTheSavedTextReadBack) {
    using Limits = std::numeric_limits<float>;
    std::vector<float> values = {0.0f,       -0.0f,      0.5f,       0.1f,       123456.5f,
                                 1234565.0f, 1234575.0f, 9999995.0f, 0.999999f,  0.9999995f,
                                 1e-5f,      1e30f,      -2.5e-7f,   1.4013e-45f};
    for (float value : {1.0f / 3.0f, 63.0f / 255.0f, Limits::max(), Limits::lowest(), Limits::min(),
                        Limits::denorm_min(), Limits::min() / 3.0f}) {
        values.push_back(value);
    }
    // Bit patterns drawn over the whole range, subnormals included.
    std::mt19937 random(20);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    }
    for (float value : values) {
        if (!std::isfinite(value)) {
            continue;
        }
        const float expected = WrittenAndReadBack(value);
        const float got = AsWritten(value);
        ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
            << "value " << std::hexfloat << value << ": " << got << " instead of " << expected;
    }
    EXPECT_TRUE(std::isnan(AsWritten(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(AsWritten(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
}

TEST(NumberTextTest, WrittenFormIsPlainTextOfSixDigits) {
    struct Case {
        const char* text;
        float value;
        bool written;
    };
    const Case cases[] = {
        {"0.5", 0.5f, true},
        {"-0", -0.0f, true},
        {"63", 63.0f, true},
        {"0.000123456", 0.000123456f, true},  // leading zeros are no digits
        {"123456", 123456.0f, true},
        {"1234567", 1234567.0f, false},
        {"0.5000000", 0.5f, false},  // trailing zeros count: the slow path is as right
        {"+1.5e-05", 1.5e-05f, true},
        {"1.5E+30", 1.5e30f, true},
        {"1.", 1.0f, true},
        {".25", 0.25f, true},
        {"1e", 1.0f, false},
        {"0x1p3", 8.0f, false},
        {"", 0.0f, false},
        {"-", 0.0f, false},
        {"1e-40", 1e-40f, false},  // subnormal: fewer digits survive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsWrittenForm(c.text, c.value), c.written);
    }
}

TEST(NumberTextTest, WrittenFormNeedsNoRoundTrip) {
    // Decimals of one to six digits over the whole normal range: whenever the
    // reader keeps the value read, the round trip would have given it too.
    std::mt19937 random(6);
    std::uniform_int_distribution<int> digitCount(1, 6);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-37, 38);
    int kept = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string text = random() % 2 == 0 ? "-" : "";
        text += static_cast<char>('1' + digit(random) % 9);
        text += '.';
        for (int d = digitCount(random); d > 1; --d) {
            text += static_cast<char>('0' + digit(random));
        }
        text += "e" + std::to_string(exponent(random));
        float value = 0.0f;
        ASSERT_EQ(std::sscanf(text.c_str(), "%f", &value), 1) << text;
        if (IsWrittenForm(text, value)) {
            ++kept;
            ASSERT_EQ(std::bit_cast<uint32_t>(AsWritten(value)), std::bit_cast<uint32_t>(value))
                << text;
        }
    }
    EXPECT_GT(kept, 99000);  // only the few that land below the normal range are left out
}

TEST(NumberTextTest, CommaLocaleOfTheHostDoesNotLeakIn) {
    CommaLocale comma(LC_ALL);
    if (!comma.Installed()) {
        GTEST_SKIP() << "no locale with a comma decimal separator is installed "
                        "(generate one, e.g. localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    }
    // The host's own calls do see the comma ...
    float hostValue = 0.0f;
    ASSERT_EQ(std::sscanf("1,5", "%f", &hostValue), 1);
    ASSERT_EQ(hostValue, 1.5f) << comma.Name() << " has no comma separator";

    // ... while file text keeps the point both ways.
    float value = 0.0f;
    EXPECT_EQ(ScanText("Scale : 2.75", "%*s : %f", &value), 1);
    EXPECT_EQ(value, 2.75f);
    EXPECT_EQ(ScanText("Scale : 2,75", "%*s : %f", &value), 1);
    EXPECT_EQ(value, 2.0f);  // the comma ends the number
    EXPECT_EQ(NumberText(2.75), "2.75");
    char buffer[32];
    FormatText(buffer, sizeof buffer, "%g, %g", 0.5, 1.25);
    EXPECT_STREQ(buffer, "0.5, 1.25");

    // The scope is undone after each call: the host's locale is untouched.
    std::snprintf(buffer, sizeof buffer, "%g", 0.5);
    EXPECT_STREQ(buffer, "0,5");
}

}  // namespace
