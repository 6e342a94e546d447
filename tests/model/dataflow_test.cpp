/*
 * Covers the typed value holders, which answer their own value until they are linked and a
 * producer's live value from then on. Link asks the producer for a hookup of the holder's kind,
 * and the producer keeps that hookup in its list. Unlinking, or deleting the producer, brings the
 * holder's own value back. The percent tests come first and deal with a holder that stores its
 * value in range units but is set and read as a fraction.
 */
#include "model/dataflow.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/hookups.h"
#include "tests/support/test_producer.h"

using quintrel_test::TestProducer;

namespace {

TEST(DFpercentTest, RangeRules) {
    struct Case {
        const char* what;
        float minimum;
        float maximum;
        float set;
        float stored;
        float read;
    };
    const Case cases[] = {
        {"above one clamps to the maximum", 0, 1, 2.0f, 1.0f, 1.0f},
        {"below zero clamps to the minimum", 0, 1, -1.0f, 0.0f, 0.0f},
        {"unit range stores the fraction", 0, 1, 0.25f, 0.25f, 0.25f},
        {"wider range stores in its units", 10, 20, 0.25f, 12.5f, 0.25f},
        {"above one on a wider range", 10, 20, 3.0f, 20.0f, 1.0f},
        {"below zero on a wider range", 10, 20, -0.5f, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DFpercent holder;
        // The range goes in first because SetPercent converts with the range in force at that
        // moment: 0.25 on 10 to 20 stores 10 + 0.25 * 10 = 12.5. Clamping applies to the fraction,
        // so 3.0 becomes 1 and stores 20.
        holder.SetRange(c.minimum, c.maximum);
        holder.SetPercent(c.set);
        EXPECT_FLOAT_EQ(holder.Value(), c.stored);
        EXPECT_FLOAT_EQ(holder.GetPercent(), c.read);
    }
}

TEST(DFpercentTest, NewAndInitialFraction) {
    EXPECT_FLOAT_EQ(DFpercent().GetPercent(), 0.5f);
    struct Case {
        float initial;
        float read;
    };
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{0.3f, 0.3f}}) {
        SCOPED_TRACE(c.initial);
        DFpercent holder(c.initial);
        EXPECT_FLOAT_EQ(holder.GetPercent(), c.read);
        EXPECT_FLOAT_EQ(holder.Minimum(), 0.0f);
        EXPECT_FLOAT_EQ(holder.Maximum(), 1.0f);
    }
}

// The fraction a read answers is kept ready; a new range keeps the stored
// value, so the fraction read moves with it.
TEST(DFpercentTest, ANewRangeKeepsTheValueAndMovesTheFraction) {
    DFpercent holder;
    holder.SetPercent(0.25f);
    holder.SetRange(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(holder.Value(), 0.25f);
    // The stored 0.25 is now half of the range 0 to 0.5.
    EXPECT_FLOAT_EQ(holder.GetPercent(), 0.5f);
    holder.SetRange(0.25f, 0.25f);
    // The value equals both ends here, so a plain division would be 0 / 0; a range without width
    // has to read 0.
    EXPECT_FLOAT_EQ(holder.GetPercent(), 0.0f);
}

TEST(DFpercentTest, EmptyRangeReadsItsLowerEnd) {
    DFpercent holder;
    // The holder's initial 0.5 lies outside this range, and the read must still be 0, not a
    // division by zero.
    holder.SetRange(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(holder.GetPercent(), 0.0f);
}

// A read answers the stored value's fraction of the range as it is now,
// to the bit, whichever of the two changed last.
TEST(DFpercentTest, ReadFollowsEveryChangeOfValueOrRange) {
    DFpercent holder(0.3f);
    const auto expectRead = [&holder](const char* after) {
        SCOPED_TRACE(after);
        const float span = holder.Maximum() - holder.Minimum();
        // Recomputes the fraction with a subtraction and one division, then compares exactly. A
        // holder that multiplied by a stored reciprocal could differ in the last bit and fail.
        const float fraction = span != 0.0f ? (holder.Value() - holder.Minimum()) / span : 0.0f;
        EXPECT_EQ(holder.GetPercent(), fraction);
    };
    expectRead("made");
    holder.SetRange(0.1f, 0.7f);
    expectRead("a new range keeps the value, so the fraction moves");
    EXPECT_FLOAT_EQ(holder.GetPercent(), (0.3f - 0.1f) / 0.6f);
    holder.SetPercent(0.35f);
    expectRead("a new fraction");
    // The value stored before this, 0.1 + 0.35 * 0.6 = 0.31, has to survive the empty range. On -1
    // to 3 it then reads (0.31 + 1) / 4 = 0.3275.
    holder.SetRange(2.0f, 2.0f);
    expectRead("an empty range");
    EXPECT_EQ(holder.GetPercent(), 0.0f);
    holder.SetRange(-1.0f, 3.0f);
    expectRead("a range again");
    holder.SetPercent(5.0f);
    expectRead("a fraction clamped to the top");
    EXPECT_EQ(holder.GetPercent(), 1.0f);
}

TEST(DataFlowTest, UnlinkedHolderAnswersNoLink) {
    DFfloat holder(3.0f);
    EXPECT_EQ(holder.GetLinkId(), -1);
    EXPECT_EQ(holder.GetLinkServer(), nullptr);
    EXPECT_FALSE(holder.IsLinked());
    // Linking to no producer counts as success and leaves the holder unlinked.
    EXPECT_EQ(holder.Link(nullptr, 0, nullptr), 0);
    EXPECT_FALSE(holder.IsLinked());
    EXPECT_FLOAT_EQ(holder.GetFloat(), 3.0f);
}

TEST(DataFlowTest, LinkedFloatReadsItsOwnValueAgainAfterTheProducerIsDeleted) {
    DFfloat holder(3.0f);
    auto producer = std::make_unique<TestProducer>();
    producer->floats[1] = 8.0f;
    ASSERT_EQ(holder.Link(producer.get(), 1, nullptr), 0);
    EXPECT_TRUE(holder.IsLinked());
    EXPECT_EQ(holder.GetLinkServer(), producer.get());
    EXPECT_EQ(holder.GetLinkId(), 1);
    EXPECT_FLOAT_EQ(holder.GetFloat(), 8.0f);
    producer->floats[1] = 9.0f;  // reads pull the live value
    EXPECT_FLOAT_EQ(holder.GetFloat(), 9.0f);
    holder.SetFloat(4.0f);  // ignored while linked
    producer.reset();
    EXPECT_FALSE(holder.IsLinked());
    // Reads 3, not 4: the value set while linked was dropped, not saved for later.
    EXPECT_FLOAT_EQ(holder.GetFloat(), 3.0f);
}

TEST(DataFlowTest, LinkToAnIdNotOfferedLeavesTheHolderUnlinked) {
    TestProducer producer;
    DFint holder(5);
    EXPECT_EQ(holder.Link(&producer, 4, nullptr), 1);
    EXPECT_FALSE(holder.IsLinked());
    EXPECT_EQ(holder.GetInt(), 5);
    // A failed link must leave no hookup behind in the producer.
    EXPECT_EQ(producer.HookupCount(), 0);
}

TEST(DataFlowTest, RelinkAndUnlinkReleaseTheOldHookup) {
    TestProducer producer;
    producer.ints[0] = 10;
    producer.ints[1] = 11;
    DFint holder(5);
    ASSERT_EQ(holder.Link(&producer, 0, nullptr), 0);
    ASSERT_EQ(holder.Link(&producer, 1, nullptr), 0);
    // The second Link releases the first hookup, so the count is 1 and not 2.
    EXPECT_EQ(producer.HookupCount(), 1);
    EXPECT_EQ(holder.GetInt(), 11);
    holder.Unlink();
    EXPECT_EQ(producer.HookupCount(), 0);
    EXPECT_EQ(holder.GetInt(), 5);
}

TEST(DataFlowTest, EveryKindReadsThroughItsLink) {
    TestProducer producer;
    producer.ints[0] = 7;
    producer.floats[0] = 1.5f;
    producer.bools[0] = true;
    producer.strings[0] = "linked";
    producer.colors[0] = {1, 2, 3};
    producer.percents[0] = 0.75f;
    producer.points[0] = {4, 5, 6};
    producer.vectors[0] = {7, 8, 9};
    DFint i;
    DFfloat f;
    DFbool b;
    DFstring s;
    DFcolor c;
    DFpercent p;
    DFpoint pt;
    DFvec3 v;
    // Working through the base pointer shows that each holder picks the interface list and hookup
    // of its own kind, with no type named by the caller.
    DataFlow* all[] = {&i, &f, &b, &s, &c, &p, &pt, &v};
    for (DataFlow* holder : all) {
        InterfaceList* list = holder->ListInterfaces(&producer, nullptr);
        ASSERT_NE(list, nullptr);
        const InterfaceDescription* first = FindInterfaceByName(list, "First");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(holder->Link(&producer, first->id, nullptr), 0);
        // The caller owns the list. It is deleted last because the description found in it
        // supplies the id for Link.
        delete list;
    }
    EXPECT_EQ(i.GetInt(), 7);
    EXPECT_FLOAT_EQ(f.GetFloat(), 1.5f);
    EXPECT_TRUE(b.GetBool());
    EXPECT_EQ(s.GetString(), "linked");
    EXPECT_EQ(c.GetColor(), (ColorRGB{1, 2, 3}));
    EXPECT_FLOAT_EQ(p.GetPercent(), 0.75f);
    EXPECT_EQ(pt.GetPoint(), (Vec3{4, 5, 6}));
    EXPECT_EQ(v.GetVector(), (Vec3{7, 8, 9}));
    producer.strings[0].clear();  // a hookup without text reads empty
    EXPECT_EQ(s.GetString(), "");
    // One hookup for each of the eight holders, although they share a producer.
    EXPECT_EQ(producer.HookupCount(), 8);
}

TEST(DataFlowTest, ListWithoutProducerIsNone) {
    DFcolor holder;
    // The answer is null, not an empty list, so callers have to check before walking it.
    EXPECT_EQ(holder.ListInterfaces(nullptr, nullptr), nullptr);
}

// A faulty producer whose colour maker hands out float hookups: one made for
// the consumer (id 0) and one shared (id 1).
class WrongKindProducer : public HookupServer {
  public:
    float value = 2.0f;
    Hookup_DF* MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer*) override {
        if (id == 1) {
            if (shared_ == nullptr) {
                // Made on first use with a null consumer, which is what marks a hookup as shared,
                // and handed out again on later requests. AppendHookup puts it in the server's
                // list; shared_ only remembers it.
                shared_ = AppendHookup(new Hookup_Generic_Float(nullptr, this, id, &value));
            }
            return shared_;
        }
        return AppendHookup(new Hookup_Generic_Float(consumer, this, id, &value));
    }

  private:
    Hookup_DF* shared_ = nullptr;
};

TEST(DataFlowTest, HookupOfAnotherKindIsRefused) {
    // Reading a float hookup as a colour one would read the wrong type.
    WrongKindProducer producer;
    DFcolor holder(ColorRGB{1, 2, 3});
    // The holder has to compare the hookup's kind with its own before accepting it, because the
    // producer returned a valid pointer and reported no failure.
    EXPECT_EQ(holder.Link(&producer, 0, nullptr), 1);
    EXPECT_FALSE(holder.IsLinked());
    EXPECT_EQ(producer.HookupCount(), 0);  // the refused hookup went
    EXPECT_EQ(holder.Link(&producer, 1, nullptr), 1);
    EXPECT_FALSE(holder.IsLinked());
    EXPECT_EQ(producer.HookupCount(), 1);  // a shared one stays with its maker
    EXPECT_EQ(holder.GetColor(), (ColorRGB{1, 2, 3}));
}

}  // namespace
