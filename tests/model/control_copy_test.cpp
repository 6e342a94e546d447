/*
 * Exercises the functions that carry one control's value or link over to another control, within a
 * kind and across kinds. An unlinked source hands over its converted value. A linked source has
 * its producer looked up in the NodeMap, and the destination is then linked to a suitable
 * interface of the paired producer. The tests compare the return code, the resulting link and the
 * recorded messages, since a copy can succeed and still leave the destination as it was.
 */
#include "model/control_copy.h"

#include <gtest/gtest.h>

#include "link_test_node.h"
#include "model/dataflow.h"
#include "model/node_map.h"
#include "tests/support/message_fixture.h"

namespace {

using quintrel_test::LinkTestNode;

class ControlCopyTest : public MessageGroupTest {
  protected:
    NodeMap map;
    HookupServer* context = nullptr;
};

TEST_F(ControlCopyTest, UnlinkedValuesConvertBetweenKinds) {
    DFpercent half(0.5f);
    DFcolor fromPercent;
    EXPECT_EQ(CopyColorFromPercent(&fromPercent, &half, &map, 0, context), 0);
    // The fraction scales by 255 into each channel without rounding: 0.5 * 255 = 127.5.
    EXPECT_EQ(fromPercent.GetColor(), (ColorRGB{127.5f, 127.5f, 127.5f}));

    DFcolor color(ColorRGB{100.0f, 204.0f, 51.0f});
    DFpercent fromColor;
    EXPECT_EQ(CopyPercentFromColor(&fromColor, &color, &map, 0, context), 0);
    // The largest channel decides, not the average: 204 / 255 = 0.8. The next case, with only red
    // set, rules out green being read alone.
    EXPECT_FLOAT_EQ(fromColor.GetPercent(), 0.8f);

    DFcolor brightOver(ColorRGB{510.0f, 0.0f, 0.0f});  // past 255: the fraction is clamped
    EXPECT_EQ(CopyPercentFromColor(&fromColor, &brightOver, &map, 0, context), 0);
    EXPECT_EQ(fromColor.GetPercent(), 1.0f);

    DFcolor copied;
    EXPECT_EQ(CopyColorFromColor(&copied, &color, &map, 0, context), 0);
    EXPECT_EQ(copied.GetColor(), color.GetColor());

    DFfloat bump(2.5f);
    DFfloat fromFloat;
    EXPECT_EQ(CopyFloatFromFloat(&fromFloat, &bump, &map, 0, context), 0);
    EXPECT_EQ(fromFloat.GetFloat(), 2.5f);
    EXPECT_EQ(CopyFloatFromPercent(&fromFloat, &half, &map, 0, context), 0);
    EXPECT_EQ(fromFloat.GetFloat(), 0.5f);

    // Float and bump values do not cross into colour or percent, nor colour
    // into bump.
    DFcolor untouched(ColorRGB{1.0f, 2.0f, 3.0f});
    // A pair of kinds that does not convert still returns 0, so the code alone does not tell a
    // caller whether anything was copied. The destinations start with values of their own so that
    // a reset to a default would show.
    EXPECT_EQ(CopyColorFromFloat(&untouched, &bump, &map, 0, context), 0);
    EXPECT_EQ(untouched.GetColor(), (ColorRGB{1.0f, 2.0f, 3.0f}));
    DFpercent untouchedPercent(0.25f);
    EXPECT_EQ(CopyPercentFromFloat(&untouchedPercent, &bump, &map, 0, context), 0);
    EXPECT_EQ(untouchedPercent.GetPercent(), 0.25f);
    DFfloat untouchedBump(7.0f);
    EXPECT_EQ(CopyFloatFromColor(&untouchedBump, &color, &map, 0, context), 0);
    EXPECT_EQ(untouchedBump.GetFloat(), 7.0f);

    DFint count(4);
    DFint countCopy;
    DFbool flag(true);
    DFbool flagCopy;
    DFstring text;
    text.SetString("label");
    DFstring textCopy;
    EXPECT_EQ(CopyIntFromInt(&countCopy, &count, &map, 0, context), 0);
    EXPECT_EQ(CopyBoolFromBool(&flagCopy, &flag, &map, 0, context), 0);
    EXPECT_EQ(CopyTextFromText(&textCopy, &text, &map, 0, context), 0);
    EXPECT_EQ(countCopy.GetInt(), 4);
    EXPECT_TRUE(flagCopy.GetBool());
    EXPECT_EQ(textCopy.GetString(), "label");
    // Unsupported pairs are silent too: no message was recorded by any copy above.
    ExpectNone();
}

// A producer and its copy whose interfaces of the same name have other ids.
class CloneLinkTest : public ControlCopyTest {
  protected:
    void SetUp() override {
        ControlCopyTest::SetUp();
        // "Second" is id 1 here and id 9 on the copy, so carrying the id over instead of matching
        // the name would fail. "First" has no counterpart, which the warning test relies on.
        original.OfferEverywhere({{0, "First"}, {1, "Second"}});
        copy.OfferEverywhere({{4, "Other"}, {9, "Second"}});
    }
    LinkTestNode original;
    LinkTestNode copy;
};

TEST_F(CloneLinkTest, SameKindCopyLinksToTheInterfaceOfTheSameName) {
    ASSERT_TRUE(map.Add(NodeMap::kSameKind, &original, &copy));
    DFint source;
    ASSERT_EQ(source.Link(&original, 1, context), 0);
    DFint destination(3);
    EXPECT_EQ(CopyIntFromInt(&destination, &source, &map, NodeMap::kSameKind, context), 0);
    EXPECT_EQ(destination.GetLinkServer(), &copy);
    EXPECT_EQ(destination.GetLinkId(), 9);
    // The pair has to be marked used once a link has been resolved through it.
    EXPECT_TRUE(map.Pairs(NodeMap::kSameKind)[0].used);
    ExpectNone();
}

TEST_F(CloneLinkTest, ProducerNotCopiedLeavesTheDestinationUnlinkedSilently) {
    DFcolor source;
    ASSERT_EQ(source.Link(&original, 0, context), 0);
    DFcolor destination(ColorRGB{1.0f, 1.0f, 1.0f});
    // The map is empty, so the producer has no counterpart. The destination must not fall back to
    // the original producer, which would tie the copy to the source's nodes.
    EXPECT_EQ(CopyColorFromColor(&destination, &source, &map, NodeMap::kSameKind, context), 0);
    EXPECT_FALSE(destination.IsLinked());
    ExpectNone();
}

TEST_F(CloneLinkTest, ConvertedCopyLinksToTheOutputOfTheTargetKind) {
    // Each kind offers one interface, with an id of its own and a name that the original lacks.
    // The id in the new link therefore shows that the destination's kind chose it, not the name or
    // the source's id.
    LinkTestNode converted(KVE_COLOR, kSourceTexture);
    converted.Offered(InterfaceKind::Color) = {{0, "Color"}};
    converted.Offered(InterfaceKind::Percent) = {{1, "Percent"}};
    converted.Offered(InterfaceKind::Float) = {{2, "Bump"}};
    ASSERT_TRUE(map.Add(NodeMap::kConverted, &original, &converted));

    DFpercent percentSource;
    ASSERT_EQ(percentSource.Link(&original, 0, context), 0);
    DFcolor color;
    EXPECT_EQ(CopyColorFromPercent(&color, &percentSource, &map, NodeMap::kConverted, context), 0);
    EXPECT_EQ(color.GetLinkServer(), &converted);
    EXPECT_EQ(color.GetLinkId(), 0);

    DFcolor colorSource;
    ASSERT_EQ(colorSource.Link(&original, 1, context), 0);
    DFpercent percent;
    EXPECT_EQ(CopyPercentFromColor(&percent, &colorSource, &map, NodeMap::kConverted, context), 0);
    EXPECT_EQ(percent.GetLinkId(), 1);
    DFfloat bump;
    // Unlike the unlinked case, where a colour leaves a float alone, a linked colour source does
    // give the float a link, to the Float interface with id 2.
    EXPECT_EQ(CopyFloatFromColor(&bump, &colorSource, &map, NodeMap::kConverted, context), 0);
    EXPECT_EQ(bump.GetLinkId(), 2);
    ExpectNone();
}

TEST_F(CloneLinkTest, NoMatchingPortWarnsAndRefusalIsAnError) {
    ASSERT_TRUE(map.Add(NodeMap::kSameKind, &original, &copy));
    DFfloat source;
    ASSERT_EQ(source.Link(&original, 0, context), 0);  // "First": the copy has none
    DFfloat destination;
    // Even a warning makes the copy return the message group instead of 0.
    EXPECT_EQ(CopyFloatFromFloat(&destination, &source, &map, NodeMap::kSameKind, context),
              Group());
    ExpectOnly("Could not find a valid port for clone link", kLevelWarning);
    EXPECT_EQ(Records()[0].text, "Could not find a valid port for clone link");
    EXPECT_FALSE(destination.IsLinked());
    // Clears the warning so that the next ExpectOnly sees just the error.
    RemoveMessages(group_, 0);

    // The name lookup still finds "Second" as id 9, and only the link itself then fails. That is
    // what separates this error from the warning above.
    copy.refused.insert(9);
    DFfloat second;
    ASSERT_EQ(second.Link(&original, 1, context), 0);
    EXPECT_EQ(CopyFloatFromFloat(&destination, &second, &map, NodeMap::kSameKind, context),
              Group());
    ExpectOnly("Clone link operation failed", kLevelError);
    EXPECT_FALSE(destination.IsLinked());
}

}  // namespace
