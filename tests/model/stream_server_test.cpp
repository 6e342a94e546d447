#include "model/stream_server.h"

#include <gtest/gtest.h>

#include "fileformat/block_report.h"
#include "tests/support/message_fixture.h"

namespace {

using StreamServerTest = MessageGroupTest;

// The report scope of a block keeps the object's status word: the group of a
// block with problems, 0 after a clean one.
TEST_F(StreamServerTest, ReportScopeKeepsTheStatusWord) {
    StreamServer clean;
    clean.SetStatusWord(-1);
    BlockReport cleanReport;
    cleanReport.Open(BlockReport::kRead, &clean, "Common:", -1);
    EXPECT_EQ(clean.StatusWord(), Group());
    EXPECT_EQ(cleanReport.Close(), 0);
    EXPECT_EQ(clean.StatusWord(), 0);

    StreamServer damaged;
    BlockReport damagedReport;
    damagedReport.Open(BlockReport::kWrite, &damaged, "Common:", -1);
    damagedReport.Count(PostMessage(kCodeRead, "problem"));
    EXPECT_EQ(damagedReport.Close(), Group());
    EXPECT_EQ(damaged.StatusWord(), Group());
}

}  // namespace
