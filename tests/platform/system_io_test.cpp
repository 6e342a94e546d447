/*
 * Checks the fixed-width date text and the unformatted write to standard error.
 */
#include "platform/system_io.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SystemIo, LocalDateHasTheSlashForm) {
    char date[16];
    ASSERT_TRUE(platform::LocalDate(date, sizeof date));
    ASSERT_EQ(std::strlen(date), 10u);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    char tiny[4];
    // Ten characters and the terminator need 11 bytes; a short buffer fails instead of giving a
    // cut date.
    EXPECT_FALSE(platform::LocalDate(tiny, sizeof tiny));
}

TEST(SystemIo, StandardErrorTextIsNotAFormat) {
    testing::internal::CaptureStderr();
    platform::WriteStandardError("100%s %d\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "100%s %d\n");
}

}  // namespace
