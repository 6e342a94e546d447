/*
 * Pins how a message list numbers, stores, hands out and drops its records. Groups count up from
 * three, a post files its record under the open group and returns that group's number as a status,
 * and sequences restart at one in a new group. The tests post into a list of their own and then
 * look through selection, removal, the last record and the two counts; one goes through the free
 * functions, which act on a single shared list and depend on the fixture's open group. The last
 * tests cover records that are numbered at once but built later, by a following post or by a look
 * at the list.
 */
#include "fileformat/message_list.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/support/message_fixture.h"

namespace {

TEST(MessageListTest, GroupsFromThreeSequencesFromOne) {
    MessageList list;
    // Asking for the next group does not use the number up: 3 is reported here and the BeginGroup
    // that follows still gets 3.
    EXPECT_EQ(list.NextGroup(), 3u);
    EXPECT_EQ(list.BeginGroup(), 3u);
    // A post returns the group as a signed status, hence 3 here against 3u from BeginGroup.
    EXPECT_EQ(list.Post(kCodeRead, "a"), 3);
    EXPECT_EQ(list.Post(kCodeWrite, "b"), 3);
    EXPECT_EQ(list.BeginGroup(), 4u);
    // PostAt brings its own level and text, while Post takes both from the code, as the level 2
    // and the two fixed sentences below show.
    EXPECT_EQ(list.PostAt(kCodeRead, kLevelWarning, "own text", "c"), 4);

    const auto three = list.Select(3);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].sequence, 1u);
    EXPECT_EQ(three[0].code, 6);
    EXPECT_EQ(three[0].level, 2);
    EXPECT_EQ(three[0].text, "An error was encountered reading from a file");
    EXPECT_EQ(three[0].detail, "a");
    EXPECT_EQ(three[1].sequence, 2u);
    EXPECT_EQ(three[1].code, 7);
    EXPECT_EQ(three[1].level, 2);
    EXPECT_EQ(three[1].text, "An error was encountered writing to a file");

    const auto four = list.Select(4);
    ASSERT_EQ(four.size(), 1u);
    // Sequence 1 again, although two records were posted before this one: the count belongs to the
    // group, not to the list.
    EXPECT_EQ(four[0].sequence, 1u);
    EXPECT_EQ(four[0].level, 3);
    EXPECT_EQ(four[0].text, "own text");
    EXPECT_EQ(four[0].detail, "c");
    EXPECT_NE(four[0].time, 0);
    // The clock is read after the post, so the record's time can equal this bound but not pass it.
    EXPECT_LE(four[0].time, std::time(nullptr));
    EXPECT_EQ(list.Last()->detail, "c");
}

TEST(MessageListTest, RemoveOneOrTheWholeGroupAndCount) {
    MessageList list;
    list.BeginGroup();
    list.Post(kCodeRead, "a");
    list.Post(kCodeRead, "b");
    list.Post(kCodeRead, "c");
    list.BeginGroup();
    list.Post(kCodeRead, "d");

    // The second argument is the sequence to withdraw, and the result is the number of records
    // removed. "b" goes, while "a" and "c" keep their order.
    EXPECT_EQ(list.Remove(3, 2), 1);
    const auto left = list.Select(3);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].detail, "a");
    EXPECT_EQ(left[1].detail, "c");
    EXPECT_EQ(list.HeldCount(), 3u);

    // Sequence 0 stands for the whole group, which works because real sequences start at 1. Two
    // records were left, so 2 comes back.
    EXPECT_EQ(list.Remove(3, 0), 2);
    EXPECT_TRUE(list.Select(3).empty());
    EXPECT_EQ(list.Select(4).size(), 1u);
    EXPECT_EQ(list.HeldCount(), 1u);
    // Removal lowers the held count but not the posted one: four posts less three removals leaves
    // 1 held and still 4 posted.
    EXPECT_EQ(list.PostedCount(), 4u);
    // An unknown group is no error; it just removes 0 records.
    EXPECT_EQ(list.Remove(9, 0), 0);
}

TEST(MessageListTest, SelectionIsACopy) {
    MessageList list;
    list.BeginGroup();
    list.Post(kCodeRead, "a");
    auto selected = list.Select(3);
    selected[0].detail = "changed";
    list.Remove(3, 0);
    EXPECT_EQ(selected.size(), 1u);
    // Last gives null once the list is empty, so callers have to test it before reading a field.
    EXPECT_EQ(list.Last(), nullptr);
}

TEST(MessageListTest, PostBeforeAnyGroupOpensOne) {
    // A problem must never come back as status 0 ("nothing reported").
    MessageList list;
    EXPECT_EQ(list.Post(kCodeRead, "early"), 3);
    EXPECT_EQ(list.CurrentGroup(), 3u);
    EXPECT_EQ(list.Select(3).size(), 1u);
}

using SharedMessageListTest = MessageGroupTest;

TEST_F(SharedMessageListTest, FreeFunctionsWorkOnTheSharedList) {
    EXPECT_TRUE(MessageList::EnsureShared());
    EXPECT_EQ(MessageList::Shared()->CurrentGroup(), group_);
    EXPECT_EQ(PostMessage(kCodeRead, "x"), Group());
    EXPECT_EQ(PostMessageAt(kCodeWrite, kLevelWarning, "t", "y"), Group());
    ASSERT_NE(LastMessage(), nullptr);
    EXPECT_EQ(LastMessage()->detail, "y");
    EXPECT_EQ(LastMessage()->sequence, 2u);
    EXPECT_EQ(RemoveMessages(group_, 1), 1);
    // Sequence 1, the "x" record, was withdrawn, so what remains is the second post with the level
    // passed to it rather than the one its code implies.
    ExpectOnly("y", kLevelWarning, kCodeWrite);

    const uint32_t next = BeginGroup();
    EXPECT_EQ(next, group_ + 1);
    RemoveMessages(next, 0);
}

// A held-back record must be indistinguishable from one posted at once:
// same place, group, sequence and counts, whether it is made by a later
// post, by a look at the list, or withdrawn unseen.
TEST(MessageListTest, HeldBackRecordIsAnOrdinaryPostMadeLate) {
    MessageList list;
    list.BeginGroup();
    list.Post(kCodeRead, "a");
    uint32_t outer = 0;
    uint32_t inner = 0;
    // The sequence is handed out through the last argument straight away, before the record
    // exists. "a" took 1, so these two get 2 and 3 and can be withdrawn by number.
    EXPECT_EQ(list.PostHeldBack(kCodeRead, kLevelWarning, "Starting Read: Tree", &outer), 3);
    EXPECT_EQ(list.PostHeldBack(kCodeWrite, kLevelWarning, "Starting Write: X", &inner), 3);
    EXPECT_EQ(outer, 2u);
    EXPECT_EQ(inner, 3u);
    EXPECT_EQ(list.PostedCount(), 3u);
    EXPECT_EQ(list.CurrentSequence(), 3u);

    // Withdrawn unseen: it takes its sequence with it, as a removal does.
    EXPECT_EQ(list.Remove(3, inner), 1);
    // A group begun meanwhile does not move the held record into it.
    list.BeginGroup();
    // An ordinary post into group 4 while a record of group 3 is still held back; that one has to
    // land in group 3, ahead of "b".
    list.Post(kCodeRead, "b");

    const auto three = list.Select(3);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[1].sequence, 2u);
    EXPECT_EQ(three[1].code, kCodeRead);
    EXPECT_EQ(three[1].level, kLevelWarning);
    EXPECT_EQ(three[1].text, "Starting Read: Tree");
    // A held-back record takes one string and shows it as both text and detail.
    EXPECT_EQ(three[1].detail, "Starting Read: Tree");
    EXPECT_NE(three[1].time, 0);
    EXPECT_EQ(three[1].line, 0);
    EXPECT_EQ(list.Last()->detail, "b");
    // Held are "a", the outer record and "b"; the withdrawn inner one does not count.
    EXPECT_EQ(list.HeldCount(), 3u);
    EXPECT_EQ(list.Remove(3, outer), 1);
    EXPECT_EQ(list.HeldCount(), 2u);
}

TEST(MessageListTest, HeldBackRecordsAreMadeWhenLookedAt) {
    MessageList list;
    uint32_t sequence = 0;
    // Before any group, as for a post.
    EXPECT_EQ(list.PostHeldBack(kCodeRead, kLevelWarning, "first", &sequence), 3);
    EXPECT_EQ(list.HeldCount(), 1u);
    ASSERT_NE(list.Last(), nullptr);
    EXPECT_EQ(list.Last()->detail, "first");
    // Made once: a second look adds nothing, and the group goes whole.
    EXPECT_EQ(list.Select(3).size(), 1u);
    // A null sequence pointer is accepted from a caller that will not withdraw the record by
    // number.
    list.PostHeldBack(kCodeRead, kLevelWarning, std::string(100, 'x'), nullptr);
    EXPECT_EQ(list.Remove(3, 0), 2);
    EXPECT_EQ(list.HeldCount(), 0u);
    list.PostHeldBack(kCodeRead, kLevelWarning, std::string(100, 'y'), nullptr);
    // The string is cut to kHeldBackLength, so this check needs that limit to be no more than the
    // 100 characters given.
    EXPECT_EQ(list.Last()->detail.size(), MessageList::kHeldBackLength);
}

}  // namespace
