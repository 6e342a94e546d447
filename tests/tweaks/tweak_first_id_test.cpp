/*
 * Checks that the first tweak made in a process gets id 100 and leaves 101 as the next; as the id
 * counter is shared, no other test may create a tweak earlier in the same process.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tweaks/tweak_classes.h"
#include "tweaks/tweaker.h"

namespace {

TEST(TweakFirstId, FirstTweakOfTheProcessIsHundred) {
    std::ifstream file(QUINTREL_TEST_DATA_DIR "/tweaks/roughness.txt");
    ASSERT_TRUE(file.is_open());
    QM_Tweaker tweaker;
    EXPECT_EQ(tweaker.Read(file, nullptr), 0);
    ASSERT_EQ(tweaker.Count(), 1);
    const auto* roughness = TweakAs<QM_Tweak_Float>(tweaker.First());
    ASSERT_NE(roughness, nullptr);
    EXPECT_STREQ(roughness->Name(), "Roughness");
    EXPECT_FLOAT_EQ(roughness->Value(), 0.25f);
    EXPECT_EQ(roughness->Id(), 100);
    EXPECT_EQ(QM_Tweak::PeekNextId(), 101);
}

}  // namespace
