/*
 * Checks how a texture node's outputs are read through hookups: a holder links to a producer by
 * output id, and a context node supplies the sample and transform at which that output is
 * evaluated. Tests that read a value link first, then call EvaluateColor or a typed getter, and
 * pick numbers that show where the result came from. Other tests destroy the producer, the
 * consumer or the context and check that links and hookup counts follow. The last one closes links
 * into loops.
 */
#include "model/hookups.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/dataflow.h"
#include "model/qm_texture.h"
#include "tests/model/texture_nodes.h"
#include "tests/support/test_producer.h"

using quintrel_test::ColorReader;
using quintrel_test::RampTexture;

namespace {

// Sets only the point and the normal. The ramp gives back the point as a colour in these tests, so
// a result tells which sample it was evaluated at.
SampleRecord SampleAt(const Vec3& point) {
    SampleRecord sample;
    sample.point = point;
    sample.normal = {0, 0, 1};
    return sample;
}

TEST(TextureHookupTest, OutputIsEvaluatedAtTheConsumersSample) {
    RampTexture producer;
    ColorReader consumer;
    ASSERT_EQ(consumer.input.Link(&producer, 0, consumer.LinkContext()), 0);
    SampleRecord first = SampleAt({1, 2, 3});
    // Two samples go through one link: a value kept from the first read would give 1, 2, 3 again
    // for the second.
    SampleRecord second = SampleAt({4, 5, 6});
    EXPECT_EQ(consumer.EvaluateColor(&first), (ColorRGB{1, 2, 3}));
    EXPECT_EQ(consumer.EvaluateColor(&second), (ColorRGB{4, 5, 6}));
}

TEST(TextureHookupTest, ProducerSeesTheConsumersTransform) {
    RampTexture producer;
    ColorReader consumer;
    Transform shift;
    // The ramp gets no transform of its own, so the 10 can only come from the consumer: x is 1 +
    // 10 = 11, while y and z stay 0.
    QMTexture::ApplyTranslation(&shift, 10, 0, 0);
    consumer.SetTransform(shift);
    ASSERT_EQ(consumer.input.Link(&producer, 0, consumer.LinkContext()), 0);
    SampleRecord sample = SampleAt({1, 0, 0});
    EXPECT_EQ(consumer.EvaluateColor(&sample), (ColorRGB{11, 0, 0}));
}

TEST(TextureHookupTest, NodeThatOverridesNothing) {
    QMTexture producer(KVE_COLOR, kSourceTexture);
    ColorReader consumer;
    // The starting constants 0.2 and 4 differ from the 1 and 0 expected below, so a getter that
    // ignored its link would be caught.
    DFpercent percent(0.2f);
    DFfloat bump(4.0f);
    DFpoint point;
    HookupServer* context = consumer.LinkContext();
    ASSERT_EQ(consumer.input.Link(&producer, 0, context), 0);
    ASSERT_EQ(percent.Link(&producer, 1, context), 0);
    ASSERT_EQ(bump.Link(&producer, 2, context), 0);
    ASSERT_EQ(point.Link(&producer, 3, context), 0);
    // Set after linking and without an evaluate call: the point output has to look at the
    // consumer's sample when it is read, not when it is linked.
    consumer.CurrentSample().normal = {0, 1, 0};
    EXPECT_EQ(consumer.input.GetColor(), (ColorRGB{0, 0, 0}));
    EXPECT_FLOAT_EQ(percent.GetPercent(), 1.0f);
    EXPECT_FLOAT_EQ(bump.GetFloat(), 0.0f);
    EXPECT_EQ(point.GetPoint(), (Vec3{0, 1, 0}));  // the sample's normal
    // One shared texture-input hookup on the consumer, four outputs here.
    EXPECT_EQ(consumer.HookupCount(), 1);
    EXPECT_EQ(producer.HookupCount(), 4);
}

TEST(TextureHookupTest, OutputsOnlyUnderTheirOwnIds) {
    QMTexture producer(KVE_COLOR, kSourceTexture);
    ColorReader consumer;
    // The ids that work are colour 0, percent 1, float 2 and point 3. Rows with a context pair a
    // kind with an id that belongs to another kind, or ask for a kind the node lacks; the last row
    // is right except for its missing context.
    struct Case {
        const char* what;
        InterfaceKind kind;
        int32_t id;
        bool withContext;
    };
    const Case cases[] = {
        {"colour id 1", InterfaceKind::Color, 1, true},
        {"percent id 0", InterfaceKind::Percent, 0, true},
        {"float id 3", InterfaceKind::Float, 3, true},
        {"point id 0", InterfaceKind::Point, 0, true},
        {"integer kind", InterfaceKind::Int, 0, true},
        {"no context", InterfaceKind::Color, 0, false},
    };
    // One colour holder serves every kind, because each call is expected to return null and so
    // never ties a hookup to it.
    DFcolor holder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MakeHookupOfKind(&producer, c.kind, &holder, c.id,
                                   c.withContext ? consumer.LinkContext() : nullptr),
                  nullptr);
    }
    // A refused request must not leave a half-made hookup on the producer.
    EXPECT_EQ(producer.HookupCount(), 0);
    // A context without a texture-input hookup gives nothing either.
    quintrel_test::TestProducer plain;
    // Link answers 1 when it gets no hookup, against 0 for success. Id 0 is a valid colour output,
    // so only the context can be the cause.
    EXPECT_EQ(holder.Link(&producer, 0, static_cast<HookupServer*>(&plain)), 1);
}

TEST(TextureHookupTest, InterfaceNames) {
    QMTexture producer(KVE_COLOR, kSourceTexture);
    struct Case {
        InterfaceKind kind;
        int32_t id;
        const char* name;
    };
    // The point output shares the name "Color" with the colour output, so on this node a name
    // identifies an output only together with its kind.
    const Case cases[] = {{InterfaceKind::Color, 0, "Color"},
                          {InterfaceKind::Percent, 1, "Percent"},
                          {InterfaceKind::Float, 2, "Bump"},
                          {InterfaceKind::Point, 3, "Color"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the returned list, so the unique_ptr deletes it at the end of each pass.
        std::unique_ptr<InterfaceList> list(ListInterfacesOfKind(&producer, c.kind, nullptr));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Count(), 1);
        list->Rewind();
        EXPECT_EQ(list->Current()->id, c.id);
        EXPECT_STREQ(list->Current()->name, c.name);
    }
}

TEST(TextureHookupTest, DeletingTheProducerRestoresTheConstant) {
    auto producer = std::make_unique<RampTexture>();
    ColorReader consumer;
    ASSERT_EQ(consumer.input.Link(producer.get(), 0, consumer.LinkContext()), 0);
    // The holder outlives its producer here. The producer's destruction has to unlink it, or the
    // evaluation below would read a deleted node.
    producer.reset();
    EXPECT_FALSE(consumer.input.IsLinked());
    SampleRecord sample = SampleAt({1, 2, 3});
    // 7, 7, 7 is the reader's own constant, so the sample's 1, 2, 3 no longer has any influence.
    EXPECT_EQ(consumer.EvaluateColor(&sample), (ColorRGB{7, 7, 7}));
}

TEST(TextureHookupTest, DeletingTheConsumerNodeReleasesItsOutputs) {
    RampTexture producer;
    auto consumer = std::make_unique<ColorReader>();
    ASSERT_EQ(consumer->input.Link(&producer, 0, consumer->LinkContext()), 0);
    EXPECT_EQ(producer.HookupCount(), 1);
    // The input holder dies with its node, and the producer has to drop the hookup that served it.
    consumer.reset();
    EXPECT_EQ(producer.HookupCount(), 0);
}

TEST(TextureHookupTest, HolderWhoseContextNodeGoesIsUnlinked) {
    RampTexture producer;
    DFcolor outside(ColorRGB{5, 5, 5});
    {
        // The holder is declared outside this block, so at the closing brace the context dies
        // while both the holder and the producer live on.
        ColorReader context;
        ASSERT_EQ(outside.Link(&producer, 0, context.LinkContext()), 0);
    }
    // The sample it read from is gone: the output went with it.
    EXPECT_FALSE(outside.IsLinked());
    EXPECT_EQ(outside.GetColor(), (ColorRGB{5, 5, 5}));
    EXPECT_EQ(producer.HookupCount(), 0);
}

TEST(TextureHookupTest, TextureInputHookupIsMadeOnceAndShared) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    // No holder is passed: the hookup is shared, so it records no consumer, and a second request
    // returns the same object.
    Hookup_DF* first = node.GetTextureInputHookup(nullptr, 0, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(node.GetTextureInputHookup(nullptr, 0, nullptr), first);
    EXPECT_EQ(first->Consumer(), nullptr);
    EXPECT_EQ(first->Producer(), static_cast<HookupServer*>(&node));
    // The hookup hands out the address of the node's current sample, so a later change to the
    // sample is seen without linking again.
    EXPECT_EQ(static_cast<Hookup_TexInp*>(first)->GetValue(), &node.CurrentSample());
    node.RemoveHookup(first);  // shared: stays
    EXPECT_EQ(node.FirstHookup(), first);
}

TEST(TextureHookupTest, ChainOfTexturesInAnyDestructionOrder) {
    // a reads b, b reads c; tear the chain down from every side.
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        auto a = std::make_unique<ColorReader>();
        auto b = std::make_unique<ColorReader>();
        auto c = std::make_unique<RampTexture>();
        ASSERT_EQ(a->input.Link(b.get(), 0, a->LinkContext()), 0);
        ASSERT_EQ(b->input.Link(c.get(), 0, b->LinkContext()), 0);
        SampleRecord sample = SampleAt({2, 3, 4});
        EXPECT_EQ(a->EvaluateColor(&sample), (ColorRGB{2, 3, 4}));
        // Nodes not reset here die at the end of the pass in reverse order of declaration. Order 0
        // therefore destroys a, b, c; order 1 destroys b, c, a; order 2 destroys c, b, a.
        if (order == 0) {
            a.reset();
            b.reset();
        } else if (order == 1) {
            b.reset();
            EXPECT_FALSE(a->input.IsLinked());
        } else {
            c.reset();
            // Only b lost its producer. It falls back to its constant 7, 7, 7, and a still reads
            // that through its intact link.
            EXPECT_TRUE(a->input.IsLinked());
            EXPECT_EQ(a->EvaluateColor(&sample), (ColorRGB{7, 7, 7}));
        }
    }
}

TEST(TextureHookupTest, LinkLoopsEndInsteadOfRecursingForever) {
    // A file may link a node to its own output, or two nodes to each other;
    // a read that comes back to itself gives the neutral value.
    ColorReader self;
    // Linking a node to itself succeeds; the loop is only met when the value is read. The result
    // is then 0, 0, 0 and not the constant 7, 7, 7.
    ASSERT_EQ(self.input.Link(&self, 0, self.LinkContext()), 0);
    SampleRecord sample = SampleAt({1, 2, 3});
    EXPECT_EQ(self.EvaluateColor(&sample), (ColorRGB{0, 0, 0}));

    ColorReader a;
    ColorReader b;
    RampTexture ramp;
    ASSERT_EQ(a.input.Link(&b, 0, a.LinkContext()), 0);
    ASSERT_EQ(b.input.Link(&a, 0, b.LinkContext()), 0);
    EXPECT_EQ(a.EvaluateColor(&sample), (ColorRGB{0, 0, 0}));
    EXPECT_EQ(b.EvaluateColor(&sample), (ColorRGB{0, 0, 0}));

    // Once the loop is broken the same hookups read normally again.
    ASSERT_EQ(b.input.Link(&ramp, 0, b.LinkContext()), 0);
    // The path is now a, b, ramp. It is read twice because state left over from the looped reads,
    // or from the first of these two, could turn the result back to 0, 0, 0.
    EXPECT_EQ(a.EvaluateColor(&sample), (ColorRGB{1, 2, 3}));
    EXPECT_EQ(a.EvaluateColor(&sample), (ColorRGB{1, 2, 3}));
}

}  // namespace
