/*
 * Checks the two containers that keep track of nodes. The table keeps nodes in order with an id
 * and a line, finds them by id, node or producer, and can renumber them by position. The map keeps
 * separate lists of old and new node pairs and records which pairs have been looked up.
 */
#include "model/node_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/node_map.h"
#include "model/zeph_node.h"

namespace {

TEST(NodeTableTest, KeepsOrderFindsAndHoldsEachNodeOnce) {
    ZephNode a(KVE_COLOR, kSourceTexture);
    ZephNode b(KVE_PERCENT, kSourceGenerator);
    NodeTable table;
    EXPECT_TRUE(table.Append(&a, 7, 1));
    EXPECT_TRUE(table.Append(&b, 12, 5));
    // Reports success because the node is in the table, but 99 and 9 are ignored: the lookup of 99
    // below finds nothing.
    EXPECT_TRUE(table.Append(&a, 99, 9));  // already there: unchanged
    EXPECT_FALSE(table.Append(nullptr, 1, 1));
    ASSERT_EQ(table.Size(), 2u);

    ASSERT_NE(table.FindById(12), nullptr);
    EXPECT_EQ(table.FindById(12)->node, &b);
    EXPECT_EQ(table.FindById(12)->line, 5);
    EXPECT_EQ(table.FindById(99), nullptr);
    ASSERT_NE(table.FindByNode(&a), nullptr);
    EXPECT_EQ(table.FindByNode(&a)->id, 7);
    // Looks the node up through its HookupServer base, the type in which a hookup names its
    // producer.
    EXPECT_EQ(table.FindByProducer(static_cast<HookupServer*>(&b))->id, 12);
    EXPECT_EQ(table.FindByProducer(nullptr), nullptr);

    std::vector<ZephNode*> order;
    for (const NodeEntry& entry : table) {
        order.push_back(entry.node);
    }
    EXPECT_EQ(order, (std::vector<ZephNode*>{&a, &b}));

    EXPECT_TRUE(table.Remove(&a));
    EXPECT_FALSE(table.Remove(&a));
    EXPECT_EQ(table.Size(), 1u);
}

TEST(NodeTableTest, RenumbersInTableOrderWithTheDocumentAtZero) {
    ZephNode document(KVE_NONE, kSourceDocument);
    ZephNode a(KVE_COLOR, kSourceTexture);
    ZephNode b(KVE_COLOR, kSourceTexture);
    ZephNode c(KVE_COLOR, kSourceTexture);
    NodeTable table;
    table.Append(&a, 7, 1);
    table.Append(&b, 12, 2);
    table.Append(&document, 0, -1);
    table.Append(&c, 3, 3);
    // Ids follow position, counted from 1, except for the document. Here a gets 1, b gets 2, the
    // document in third place gets 0 and c gets 4, so 3 is left unused.
    table.Renumber(&document);
    EXPECT_EQ(table.FindByNode(&a)->id, 1);
    EXPECT_EQ(table.FindByNode(&b)->id, 2);
    EXPECT_EQ(table.FindByNode(&document)->id, 0);
    EXPECT_EQ(table.FindByNode(&c)->id, 4);  // its position, past the document's
    EXPECT_EQ(table.FindById(0)->node, &document);
}

TEST(NodeMapTest, ListsAreSeparateAndFindMarksUse) {
    ZephNode oldA(KVE_COLOR, kSourceTexture);
    ZephNode newA(KVE_COLOR, kSourceTexture);
    ZephNode converted(KVE_PERCENT, kSourceTexture);
    ZephNode other(KVE_PERCENT, kSourceTexture);
    NodeMap map;
    EXPECT_TRUE(map.Add(NodeMap::kSameKind, &oldA, &newA));
    EXPECT_FALSE(map.Add(NodeMap::kSameKind, &oldA, &other));  // first pair stays
    // The same old node may appear once in each list, so this pair does not clash with the one
    // above.
    EXPECT_TRUE(map.Add(NodeMap::kConverted, &oldA, &converted));
    // Only the two named lists exist; other indexes are refused, and lookups with them give null
    // or an empty list.
    EXPECT_FALSE(map.Add(2, &oldA, &newA));
    EXPECT_FALSE(map.Add(-1, &oldA, &newA));

    // Peek has to come before Find here: it leaves the used mark alone, while Find sets it, and
    // only in the list that was searched.
    EXPECT_EQ(map.Peek(NodeMap::kSameKind, &oldA), &newA);
    EXPECT_FALSE(map.Pairs(NodeMap::kSameKind)[0].used);
    EXPECT_EQ(map.Find(NodeMap::kSameKind, &oldA), &newA);
    EXPECT_TRUE(map.Pairs(NodeMap::kSameKind)[0].used);
    EXPECT_FALSE(map.Pairs(NodeMap::kConverted)[0].used);
    EXPECT_EQ(map.Find(NodeMap::kConverted, &oldA), &converted);
    // Lookups go by the old node. This one was only offered as a new node, in a pair that was
    // refused.
    EXPECT_EQ(map.Find(NodeMap::kSameKind, &other), nullptr);
    EXPECT_EQ(map.Find(5, &oldA), nullptr);
    EXPECT_TRUE(map.Pairs(5).empty());
}

}  // namespace
