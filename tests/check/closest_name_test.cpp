#include "check/closest_name.h"

#include <gtest/gtest.h>

namespace {

TEST(ClosestName, SuggestsOnlyLikelySlips) {
    const std::vector<std::string> controls = {"Scale", "Color_A", "Color_B", "Octaves"};
    struct Case {
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"Scael", "Scale"},       // two letters swapped
        {"scale", "Scale"},       // case
        {"Scal", "Scale"},        // one letter short
        {"Colour_A", "Color_A"},  // one letter more
        {"Octave", "Octaves"},    // plural
        {"Color_C", "Color_A"},   // the first of two equally close
        {"Sc", ""},               // too short to say
        {"Frequency", ""},        // nothing near
        {"Scale", ""},            // itself is no suggestion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(check::ClosestName(c.word, controls), c.expected);
    }
    EXPECT_EQ(check::DidYouMean("Scael", controls), " (did you mean Scale?)");
    EXPECT_EQ(check::DidYouMean("Frequency", controls), "");
}

}  // namespace
