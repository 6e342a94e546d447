/*
 * Tests the producer's side of a link. A HookupServer keeps an ordered list of hookups, each
 * naming its one consumer or none when shared, and removing a hookup or destroying the server must
 * leave the affected holders unlinked with their own values intact. The later tests turn to
 * ZephNode, which joins the hookup, stream and interface facets in one object and copies the
 * settings common to nodes.
 */
#include "model/hookup_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/dataflow.h"
#include "model/hookups.h"
#include "model/zeph_node.h"
#include "tests/support/test_producer.h"

using quintrel_test::TestProducer;

namespace {

TEST(HookupServerTest, DestroyingAProducerUnlinksEveryConsumer) {
    // Declared outside the block so that they outlive the producer and can be read after it is
    // gone.
    DFfloat a(1.0f);
    DFcolor b(ColorRGB{10, 20, 30});
    DFint c(3);
    {
        TestProducer producer;
        producer.floats[0] = 5.0f;
        producer.colors[1] = {1, 1, 1};
        producer.ints[0] = 9;
        ASSERT_EQ(a.Link(&producer, 0, nullptr), 0);
        ASSERT_EQ(b.Link(&producer, 1, nullptr), 0);
        // Ids count separately for each kind, so this id 0 is the first int and does not clash
        // with the float linked under id 0.
        ASSERT_EQ(c.Link(&producer, 0, nullptr), 0);
        EXPECT_EQ(producer.HookupCount(), 3);
        EXPECT_FLOAT_EQ(a.GetFloat(), 5.0f);
    }
    EXPECT_FALSE(a.IsLinked());
    EXPECT_FALSE(b.IsLinked());
    EXPECT_FALSE(c.IsLinked());
    EXPECT_FLOAT_EQ(a.GetFloat(), 1.0f);
    EXPECT_EQ(b.GetColor(), (ColorRGB{10, 20, 30}));
    EXPECT_EQ(c.GetInt(), 3);
}

TEST(HookupServerTest, SharedHookupSurvivesRemoveHookup) {
    TestProducer producer;
    producer.shared = 0.25f;
    DFfloat first;
    DFfloat second;
    ASSERT_EQ(first.Link(&producer, TestProducer::kSharedId, nullptr), 0);
    ASSERT_EQ(second.Link(&producer, TestProducer::kSharedId, nullptr), 0);
    Hookup_DF* shared = producer.FirstHookup();
    ASSERT_NE(shared, nullptr);
    // With several readers there is no single consumer to name, so it stays null.
    EXPECT_EQ(shared->Consumer(), nullptr);
    EXPECT_EQ(producer.HookupCount(), 1);

    first.Unlink();
    // The request is ignored for a shared hookup. Deleting it because one holder left would pull
    // it from under the second, which still reads through it.
    producer.RemoveHookup(shared);
    EXPECT_EQ(producer.HookupCount(), 1);
    EXPECT_EQ(producer.FirstHookup(), shared);
    EXPECT_TRUE(second.IsLinked());
    EXPECT_FLOAT_EQ(second.GetFloat(), 0.25f);
}

TEST(HookupServerTest, HolderOfASharedHookupMayOutliveItsProducer) {
    auto holder = std::make_unique<DFfloat>(2.0f);
    {
        TestProducer producer;
        ASSERT_EQ(holder->Link(&producer, TestProducer::kSharedId, nullptr), 0);
    }
    // The shared hookup names no consumer, so the producer cannot reach this holder through
    // Consumer(). The holder must still find out that its link has ended.
    EXPECT_FALSE(holder->IsLinked());
    EXPECT_FLOAT_EQ(holder->GetFloat(), 2.0f);
    holder.reset();  // must not touch the gone producer
}

TEST(HookupServerTest, WalkingTheHookupList) {
    TestProducer producer;
    EXPECT_EQ(producer.FirstHookup(), nullptr);
    DFint a;
    DFint b;
    a.Link(&producer, 0, nullptr);
    b.Link(&producer, 1, nullptr);
    Hookup_DF* first = producer.FirstHookup();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Consumer(), &a);
    Hookup_DF* second = producer.NextHookup(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Consumer(), &b);
    EXPECT_EQ(producer.NextHookup(second), nullptr);

    TestProducer other;
    DFint c;
    c.Link(&other, 0, nullptr);
    EXPECT_EQ(producer.NextHookup(other.FirstHookup()), nullptr);
    // Removing a hookup that another producer owns leaves both alone.
    producer.RemoveHookup(other.FirstHookup());
    EXPECT_TRUE(c.IsLinked());
    EXPECT_EQ(producer.HookupCount(), 2);

    // The tweaker's way: remove a consumer's hookup from the producer side.
    producer.RemoveHookup(first);
    // Removal from the producer's side has to clear the consumer's link as well, or the holder
    // would go on reading through a deleted hookup.
    EXPECT_FALSE(a.IsLinked());
    EXPECT_EQ(producer.FirstHookup(), second);
}

// Removals from the middle and the end of the list, then an append: the
// list keeps its order and its ends right.
TEST(HookupServerTest, ListStaysInOrderThroughRemovalsAndAppends) {
    TestProducer producer;
    DFint a;
    DFint b;
    DFint c;
    DFint d;
    // Walks the list from its first hookup to the null at the end and collects the consumers, so
    // each comparison checks both membership and order.
    auto consumers = [&producer] {
        std::vector<DataFlow*> found;
        for (Hookup_DF* h = producer.FirstHookup(); h != nullptr; h = producer.NextHookup(h)) {
            found.push_back(h->Consumer());
        }
        return found;
    };
    ASSERT_EQ(a.Link(&producer, 0, nullptr), 0);
    ASSERT_EQ(b.Link(&producer, 1, nullptr), 0);
    ASSERT_EQ(c.Link(&producer, 0, nullptr), 0);
    b.Unlink();  // the middle
    EXPECT_EQ(consumers(), (std::vector<DataFlow*>{&a, &c}));
    c.Unlink();  // the last
    // Appending right after the last entry was removed checks that the end of the list moved back
    // to a's hookup. With a stale end, d would be missing from the walk.
    ASSERT_EQ(d.Link(&producer, 1, nullptr), 0);
    EXPECT_EQ(consumers(), (std::vector<DataFlow*>{&a, &d}));
    a.Unlink();  // the first
    EXPECT_EQ(consumers(), (std::vector<DataFlow*>{&d}));
    EXPECT_EQ(producer.HookupCount(), 1);
    d.Unlink();
    EXPECT_EQ(producer.FirstHookup(), nullptr);
    EXPECT_EQ(producer.HookupCount(), 0);
    // Removing the only entry must reset both ends, otherwise this append would attach to
    // something already gone.
    ASSERT_EQ(a.Link(&producer, 0, nullptr), 0);  // an emptied list takes new ones
    EXPECT_EQ(consumers(), (std::vector<DataFlow*>{&a}));
}

TEST(HookupServerTest, BaseServerOffersNothing) {
    // A plain ZephNode adds no interfaces of its own, so it shows the default answers: null for
    // lists and for hookups.
    ZephNode node(KVE_NONE, kSourceDocument);
    HookupServer* server = &node;
    DFint holder;
    EXPECT_EQ(server->ListInputNodes(), nullptr);
    // Casting the counter assumes that the kinds run without gaps from 0 to Vector. A kind added
    // after Vector would not be tried here.
    for (int kind = 0; kind <= static_cast<int>(InterfaceKind::Vector); ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(ListInterfacesOfKind(server, static_cast<InterfaceKind>(kind), nullptr), nullptr);
        EXPECT_EQ(MakeHookupOfKind(server, static_cast<InterfaceKind>(kind), &holder, 0, nullptr),
                  nullptr);
    }
    EXPECT_EQ(server->GetTextureInputHookup(nullptr, 0, nullptr), nullptr);
}

TEST(ZephNodeTest, FacetsAreThreeSubObjects) {
    ZephNode node(KVE_COLOR, kSourceTexture);
    // The cast to a facet comes first and settles which base part of the node the QServer pointer
    // refers to. From any of the three, the getters must lead to the same three facets.
    QServer* asHookup = static_cast<HookupServer*>(&node);
    QServer* asStream = static_cast<StreamServer*>(&node);
    QServer* asInterface = static_cast<InterfaceServer*>(&node);
    for (QServer* facet : {asHookup, asStream, asInterface}) {
        EXPECT_EQ(facet->GetHookupServer(), static_cast<HookupServer*>(&node));
        EXPECT_EQ(facet->GetStreamServer(), static_cast<StreamServer*>(&node));
        EXPECT_EQ(facet->GetInterfaceServer(), static_cast<InterfaceServer*>(&node));
        EXPECT_EQ(facet->GetReservedFacet(), nullptr);
    }
    // Compared as raw addresses because the facets have different types. The parts lie at
    // different places, so moving between facets needs the getters or a proper cast, never a
    // reinterpreted pointer.
    EXPECT_NE(static_cast<void*>(node.GetStreamServer()),
              static_cast<void*>(node.GetHookupServer()));
}

TEST(ZephNodeTest, DefaultsAndCopyCommon) {
    ZephNode source(KVE_PERCENT, kSourceTexture);
    EXPECT_EQ(source.Type(), KVE_PERCENT);
    EXPECT_EQ(source.Source(), kSourceTexture);
    // -1 stands for an index or layout position that has not been set.
    EXPECT_EQ(source.ClassIndex(), -1);
    EXPECT_EQ(source.ComponentIndex(), -1);
    EXPECT_EQ(source.LayoutColumn(), -1);
    EXPECT_EQ(source.LayoutRow(), -1);
    EXPECT_EQ(source.LayoutValueA(), 250);
    EXPECT_EQ(source.LayoutValueB(), 0);
    EXPECT_EQ(source.EvaluateNormal(nullptr, 1, 1), (Vec3{0, 0, -1}));
    EXPECT_EQ(source.DescribeControls(nullptr), nullptr);

    // The six values differ from one another and from the defaults, so a field that was skipped or
    // swapped in CopyCommon would show.
    source.SetClassIndex(4);
    source.SetComponentIndex(7);
    source.SetLayoutColumn(2);
    source.SetLayoutRow(3);
    source.SetLayoutValueA(200);
    source.SetLayoutValueB(100);
    // Type and source are given at construction; the checks below cover the indexes and layout
    // values that CopyCommon brings over.
    ZephNode copy(KVE_PERCENT, kSourceTexture);
    EXPECT_EQ(copy.CopyCommon(&source, nullptr, 0), 0);
    EXPECT_EQ(copy.ClassIndex(), 4);
    EXPECT_EQ(copy.ComponentIndex(), 7);
    EXPECT_EQ(copy.LayoutColumn(), 2);
    EXPECT_EQ(copy.LayoutRow(), 3);
    EXPECT_EQ(copy.LayoutValueA(), 200);
    EXPECT_EQ(copy.LayoutValueB(), 100);
}

}  // namespace
