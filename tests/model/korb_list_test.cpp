/*
 * Exercises a linked list that carries its own cursor. Inserting, removing and walking all work
 * from that one cursor, so the tests rewind before they rely on a position.
 */
#include "model/korb_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the list by non-const reference because the walk moves its cursor, which is left at the
// end afterwards.
std::vector<int> Contents(KORB_LLlist<int>& list) {
    std::vector<int> out;
    for (list.Rewind(); !list.AtEnd(); list.Next()) {
        out.push_back(*list.Current());
    }
    return out;
}

TEST(KorbListTest, InsertAfterTheCursorKeepsOrder) {
    KORB_LLlist<int> list;
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.Current(), nullptr);
    ASSERT_TRUE(list.InsertAfter(1));
    // An insert moves the cursor to the new record, so 3 lands behind 1. After the rewind, 2 goes
    // in between them.
    ASSERT_TRUE(list.InsertAfter(3));
    list.Rewind();
    ASSERT_TRUE(list.InsertAfter(2));  // after the first record
    EXPECT_EQ(*list.Current(), 2);
    ASSERT_TRUE(list.Append(4));
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.Count(), 4);
}

TEST(KorbListTest, RemoveAtTheCursorKeepsTheListWhole) {
    struct Case {
        const char* what;
        int position;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"first", 0, {2, 3}},
        {"middle", 1, {1, 3}},
        {"last", 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KORB_LLlist<int> list;
        for (int v : {1, 2, 3}) {
            list.Append(v);
        }
        list.Rewind();
        for (int i = 0; i < c.position; ++i) {
            list.Next();
        }
        list.RemoveCurrent();
        EXPECT_EQ(list.Count(), 2);
        // The tail stays right: appending after a removal lands at the end.
        list.Append(9);
        std::vector<int> expected = c.left;
        expected.push_back(9);
        EXPECT_EQ(Contents(list), expected);
    }
}

TEST(KorbListTest, RemovingEverythingEmptiesTheList) {
    KORB_LLlist<int> list;
    list.Append(1);
    list.Append(2);
    list.Rewind();
    list.RemoveCurrent();
    // Removal leaves the cursor on the following record, so the second call takes 2 without a
    // Next.
    list.RemoveCurrent();
    list.RemoveCurrent();  // past the end: nothing
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.AtEnd());
    // The cursor is past the end of an empty list, so this insert has to start the list afresh.
    list.InsertAfter(5);
    EXPECT_EQ(Contents(list), (std::vector<int>{5}));
}

}  // namespace
