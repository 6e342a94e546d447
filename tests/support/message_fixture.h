#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileformat/message_list.h"

// The message list is process-wide: every test works in a group of its own
// and looks only at that group's records.
class MessageGroupTest : public ::testing::Test {
  protected:
    void SetUp() override { group_ = BeginGroup(); }
    void TearDown() override { RemoveMessages(group_, 0); }

    std::vector<MessageRecord> Records() const { return SelectGroup(group_); }
    int32_t Group() const { return static_cast<int32_t>(group_); }

    // Exactly one record in the group, with this detail, level and code.
    void ExpectOnly(const std::string& detail, int32_t level = kLevelError,
                    int32_t code = kCodeRead) const {
        const auto records = Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].detail, detail);
        EXPECT_EQ(records[0].level, level);
        EXPECT_EQ(records[0].code, code);
    }

    void ExpectNone() const { EXPECT_TRUE(Records().empty()); }

    uint32_t group_ = 0;
};
