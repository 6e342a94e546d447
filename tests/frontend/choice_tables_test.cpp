// Source and alpha choices: every value outside a table is "no choice".

#include "frontend/choice_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Sources run from 0 to 11 and alphas from 0 to 14, so 12 is outside the first table but inside
// the second. Both ends are looked up, then the nearest values beyond them.
TEST(ChoiceTablesTest, EndsAndOutOfRangeValues) {
    ASSERT_NE(frontend::FindSourceChoice(0), nullptr);
    EXPECT_EQ(std::string(frontend::FindSourceChoice(0)->name), "Color");
    ASSERT_NE(frontend::FindSourceChoice(11), nullptr);
    EXPECT_EQ(frontend::FindSourceChoice(11)->attribute, 22);
    EXPECT_EQ(frontend::FindSourceChoice(2)->attribute, frontend::kCombinedAttribute);
    ASSERT_NE(frontend::FindAlphaChoice(14), nullptr);
    EXPECT_EQ(std::string(frontend::FindAlphaChoice(14)->name), "CC smoothness");
    EXPECT_EQ(frontend::FindAlphaChoice(0)->attribute, frontend::kCombinedAttribute);
    // The two extremes would expose a range check that overflows or compares after a narrowing
    // cast.
    for (int32_t outside : {-1, 12, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(frontend::FindSourceChoice(outside), nullptr);
    }
    for (int32_t outside : {-1, 15, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(frontend::FindAlphaChoice(outside), nullptr);
    }
    EXPECT_EQ(std::string(frontend::KindName(3)), "Bump");
    // Kinds past 3 and negative kinds share one fallback text, compared exactly as spelled.
    EXPECT_EQ(std::string(frontend::KindName(4)), "Unknow");
    EXPECT_EQ(std::string(frontend::KindName(-2)), "Unknow");
}

}  // namespace
