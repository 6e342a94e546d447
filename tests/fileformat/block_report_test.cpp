/*
 * Follows a block report from opening to closing: Open posts a "Starting ..." warning and puts the
 * message group in the caller's target, Count takes the status of each step, and Close decides
 * what stays. If nothing counted was nonzero, Close removes the opening record and sets the target
 * to 0; otherwise the record stays as a heading above the problems and Close returns the group.
 * The tests share one message group, so they also check that a report removes no record but its
 * own.
 */
#include "fileformat/block_report.h"

#include <gtest/gtest.h>

#include <string>

#include "fileformat/message_list.h"
#include "tests/support/message_fixture.h"

namespace {

using BlockReportTest = MessageGroupTest;

TEST_F(BlockReportTest, CleanBlockLeavesTheListAsItWas) {
    // This message is in the same group as the report's opening record, so a Close that cleared
    // the whole group would fail here.
    PostMessage(kCodeRead, "earlier problem");
    const uint64_t held = MessageList::Shared()->HeldCount();
    int32_t target = -1;
    BlockReport report;
    EXPECT_EQ(report.Open(BlockReport::kRead, &target, "Common:", -1), Group());
    EXPECT_EQ(target, Group());
    report.Count(0);
    EXPECT_EQ(report.Close(), 0);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(MessageList::Shared()->HeldCount(), held);
    ExpectOnly("earlier problem");
}

TEST_F(BlockReportTest, BlockWithOneProblemKeepsItsOpeningRecord) {
    int32_t target = -1;
    BlockReport report;
    report.Open(BlockReport::kRead, &target, "Common:", -1);
    // The status returned by PostMessage is handed straight to Count; being nonzero, it is what
    // makes Close keep the opening record.
    report.Count(PostMessage(kCodeRead, "Scale, Expecting a decimal number"));
    EXPECT_EQ(report.Close(), Group());
    EXPECT_EQ(target, Group());

    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Starting Read: Common:");
    EXPECT_EQ(records[0].detail, "Starting Read: Common:");
    EXPECT_EQ(records[0].level, 3);
    EXPECT_EQ(records[0].code, 6);
    EXPECT_EQ(records[1].detail, "Scale, Expecting a decimal number");
    EXPECT_EQ(records[1].level, 2);
}

TEST_F(BlockReportTest, OpeningDetailPerOperation) {
    struct Case {
        int32_t operation;
        const char* label;
        int32_t index;
        std::string detail;
        int32_t code;
    };
    // An index of -1 adds nothing to the label, while 0 is a real index and gives "Trigger_0". In
    // the long case the prefix has 16 characters, the label 36 and the index 6, 58 in all, so the
    // cut drops the index and the label's last two characters.
    const Case cases[] = {
        {BlockReport::kRead, "Tree", -1, "Starting Read: Tree", 6},
        {BlockReport::kWrite, "Torvelle", -1, "Starting Write: Torvelle", 7},
        {BlockReport::kCopy, "ZephData:", -1, "Starting Clone: ZephData:", 6},
        {BlockReport::kRead, "Trigger_", 0, "Starting Read: Trigger_0", 6},
        {BlockReport::kWrite, "Trigger_", 31, "Starting Write: Trigger_31", 7},
        // Label and index together past 50 characters are cut to 50.
        {BlockReport::kWrite, "A_Very_Long_Component_Control_Label_", 123456,
         std::string("Starting Write: A_Very_Long_Component_Control_Label_123456").substr(0, 50),
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        BlockReport report;
        // A null target is accepted; the result then comes from Close alone.
        report.Open(c.operation, nullptr, c.label, c.index);
        // Any nonzero count keeps the record, even though no problem message was posted. The
        // records pile up over the loop, hence the look at the last one.
        report.Count(1);
        EXPECT_EQ(report.Close(), Group());
        const MessageRecord* last = LastMessage();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->detail, c.detail);
        EXPECT_EQ(last->text, c.detail);
        EXPECT_EQ(last->code, c.code);
        EXPECT_EQ(last->level, 3);
        EXPECT_LE(last->detail.size(), 50u);
    }
}

TEST_F(BlockReportTest, NestedScopesRemoveOnlyTheirOwnOpening) {
    int32_t outer = 0;
    int32_t inner = 0;
    BlockReport outerReport;
    outerReport.Open(BlockReport::kRead, &outer, "Torvelle", -1);
    BlockReport innerReport;
    innerReport.Open(BlockReport::kRead, &inner, "Information", -1);
    // Closing without any Count is the same as counting 0.
    EXPECT_EQ(innerReport.Close(), 0);
    EXPECT_EQ(inner, 0);
    // The inner Close has reset its own target, and the outer one still holds the group because
    // its block is open.
    EXPECT_EQ(outer, Group());
    outerReport.Count(PostMessage(kCodeRead, "problem"));
    EXPECT_EQ(outerReport.Close(), Group());
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].detail, "Starting Read: Torvelle");
    EXPECT_EQ(records[1].detail, "problem");
}

}  // namespace
