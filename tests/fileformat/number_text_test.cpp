#include "fileformat/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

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
