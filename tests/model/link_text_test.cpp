/*
 * Checks links kept as text, in both directions. A reader takes a line such as "Scale : Link_To 7
 * | Bump", finds node 7 in the table, looks up the name among that node's outputs of the holder's
 * kind and links the holder; a plain value sets the holder's constant instead. Problems are posted
 * as messages and the message group is returned, so tests check the result, the messages and the
 * holder together. Writers turn the linked producer back into its current table id and output
 * name.
 */
#include "model/link_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "link_test_node.h"
#include "model/dataflow.h"
#include "model/node_table.h"
#include "tests/support/message_fixture.h"

namespace {

using quintrel_test::LinkTestNode;

// A document (id 0) with a tweak and a trigger, and two nodes with the ids a
// file gave them.
class LinkTextTest : public MessageGroupTest {
  protected:
    void SetUp() override {
        MessageGroupTest::SetUp();
        // The tweak name holds spaces on purpose: a name in a link line runs on past them.
        document.Offered(InterfaceKind::Float) = {{0, "Current_Frame"}, {100, "My Tweak Name"}};
        document.Offered(InterfaceKind::Percent) = {{5, "Trigger_5"}, {32, "Camera_Distance_P"}};
        document.floatValue = 4.5f;
        document.percentValue = 0.75f;
        texture.Offered(InterfaceKind::Color) = {{0, "Color"}};
        texture.Offered(InterfaceKind::Percent) = {{1, "Percent"}};
        texture.Offered(InterfaceKind::Float) = {{2, "Bump"}};
        texture.colorValue = ColorRGB{10.0f, 20.0f, 30.0f};
        texture.percentValue = 0.25f;
        other.OfferEverywhere({{0, "First"}, {1, "Second"}});
        // The ids 7 and 12 are not table positions, so a later renumbering visibly changes them.
        // The third argument is the entry's line, -1 for the document.
        table.Append(&texture, 7, 1);
        table.Append(&other, 12, 9);
        table.Append(&document, 0, -1);
    }

    LinkTestNode document{KVE_NONE, kSourceDocument};
    LinkTestNode texture;
    LinkTestNode other;
    // Holds pointers to the nodes above. Being declared after them, it is destroyed before them.
    NodeTable table;
    // Can stay null because LinkTestNode ignores the context when it lists outputs or makes
    // hookups.
    HookupServer* context = nullptr;
};

TEST_F(LinkTextTest, LinksResolveByIdAndName) {
    DFcolor color;
    EXPECT_EQ(ReadLinkedColor("            C : Link_To 7 | Color", "C", &color, &table, context),
              0);
    EXPECT_EQ(color.GetLinkServer(), &texture);
    EXPECT_EQ(color.GetLinkId(), 0);
    EXPECT_EQ(color.GetColor(), (ColorRGB{10.0f, 20.0f, 30.0f}));

    // Id 0 is the document: its tweaks and triggers are reachable.
    DFfloat tweak;
    // The carriage return at the end must be dropped before the name is compared, or "My Tweak
    // Name" would not match.
    EXPECT_EQ(
        ReadLinkedFloat("Scale : Link_To 0 | My Tweak Name\r", "Scale", &tweak, &table, context),
        0);
    EXPECT_EQ(tweak.GetLinkServer(), &document);
    EXPECT_EQ(tweak.GetLinkId(), 100);
    EXPECT_EQ(tweak.GetFloat(), 4.5f);
    DFpercent trigger;
    // The same node 0 is searched by kind: the name is found among its percent outputs and gives
    // id 5, while the tweak came from its float outputs.
    EXPECT_EQ(
        ReadLinkedPercent("Amount : Link_To 0 | Trigger_5", "Amount", &trigger, &table, context),
        0);
    EXPECT_EQ(trigger.GetLinkId(), 5);
    EXPECT_EQ(trigger.GetPercent(), 0.75f);
    ExpectNone();
}

TEST_F(LinkTextTest, LinkProblemsAreReportedAndLeaveTheHolder) {
    struct Case {
        const char* line;
        std::string detail;
    };
    // An id that parses is shown as given, as with 42 and -3. Names are compared whole, including
    // case and trailing spaces, so both variants of the tweak name miss. "Color" misses because a
    // float holder searches only the texture's float outputs, where "Bump" is the one name.
    const Case cases[] = {
        {"Scale : Link_To 42 | Bump", "Scale, Invalid link target label - 42"},
        {"Scale : Link_To -3 | Bump", "Scale, Invalid link target label - -3"},
        // Incomplete links count as links to a missing id, shown as -1.
        {"Scale : Link_To", "Scale, Invalid link target label - -1"},
        {"Scale : Link_To x | Bump", "Scale, Invalid link target label - -1"},
        {"Scale : Link_To 7", "Scale, Invalid link target label - -1"},
        {"Scale : Link_To 7 | ", "Scale, Invalid link target label - -1"},
        {"Scale : Link_To 0 | My Tweak Name  ",
         "Scale, cannot create 'My Tweak Name  ' link to specified link target"},
        {"Scale : Link_To 0 | my tweak name",
         "Scale, cannot create 'my tweak name' link to specified link target"},
        {"Scale : Link_To 7 | Color",  // a colour output, not a float one
         "Scale, cannot create 'Color' link to specified link target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Messages from the previous row have to go first, since ExpectOnly accounts for a single
        // one.
        RemoveMessages(group_, 0);
        // Already linked elsewhere: a bad link line keeps that link.
        DFfloat holder(3.0f);
        ASSERT_EQ(holder.Link(&texture, 2, context), 0);
        EXPECT_EQ(ReadLinkedFloat(c.line, "Scale", &holder, &table, context), Group());
        ExpectOnly(c.detail);
        EXPECT_EQ(holder.GetLinkServer(), &texture);
        EXPECT_EQ(holder.GetLinkId(), 2);
    }
}

TEST_F(LinkTextTest, RefusedHookupLeavesTheHolderUnlinked) {
    // "Second" stays in the list, so the name lookup succeeds and the failure comes only when the
    // hookup itself is requested.
    other.refused.insert(1);
    DFint holder(5);
    ASSERT_EQ(holder.Link(&other, 0, context), 0);
    EXPECT_EQ(ReadLinkedInt("Count : Link_To 12 | Second", "Count", &holder, &table, context),
              Group());
    ExpectOnly("Count, Unknown problem creating link");
    // Unlike a bad link line, a refusal comes after the old link to "First" has been given up, so
    // the holder falls back to its constant 5.
    EXPECT_FALSE(holder.IsLinked());
    EXPECT_EQ(holder.GetInt(), 5);
}

TEST_F(LinkTextTest, LinkErrorCutTo255) {
    const std::string name(300, 'n');
    DFfloat holder;
    const std::string line = "Scale : Link_To 0 | " + name;
    EXPECT_EQ(ReadLinkedFloat(line.c_str(), "Scale", &holder, &table, context), Group());
    const std::string full = "Scale, cannot create '" + name + "' link to specified link target";
    // The text before the name takes 22 characters, which leaves room for 233 of the 300 letters;
    // the closing quote and the rest of the sentence are cut off.
    ExpectOnly(full.substr(0, 255));
}

TEST_F(LinkTextTest, NotALinkIsOne) {
    DFfloat holder;
    // 1 means that the line holds no link, as opposed to 0 for a link made and the group for a
    // problem. Nothing is posted, so a caller can still read the line as a plain value.
    EXPECT_EQ(ParseLink("Scale : 1.5", "Scale", &holder, &table, context), 1);
    // The word has to be exactly Link_To; a longer word that merely starts with it is not a link.
    EXPECT_EQ(ParseLink("Scale : Link_To_Something 1 | x", "Scale", &holder, &table, context), 1);
    EXPECT_EQ(ParseLink("", "Scale", &holder, &table, context), 1);
    ExpectNone();
}

// Every linkable kind: a plain value, a bad value (the control becomes zero
// and the problem is posted), a link, and a line for another control.
TEST_F(LinkTextTest, EveryLinkableKind) {
    // Wraps each reader and holder in functions, so that one loop can test holders of different
    // types and compare their values as text.
    struct Kind {
        const char* what;
        std::function<int32_t(const char*)> read;  // into a fresh holder set to non-zero
        std::function<std::string()> value;        // the holder's value as text
        std::function<bool()> linked;
        const char* good;
        std::string goodValue;
        // Null for the text kind, which has no bad value to try; the loop then skips that step.
        const char* bad;
        std::string badDetail;
        std::string zero;
    };
    DFint integer(9);
    DFfloat decimal(9.0f);
    DFpercent percent(0.9f);
    DFcolor color(ColorRGB{9.0f, 9.0f, 9.0f});
    DFbool truth(true);
    DFstring text;
    // Sampling and mapping are kept as integers. The expected number is the word's place in its
    // list, counted from 0: RECENTER is 1 and PLANAR_3D is 3.
    DFint sampling(2);
    DFint mapping(5);
    // Unlinks before setting the constants, so that the getters give those constants and not a
    // linked value. They are all non-zero or non-empty, which makes a change to zero visible.
    auto reset = [&] {
        for (DataFlow* h : std::initializer_list<DataFlow*>{&integer, &decimal, &percent, &color,
                                                            &truth, &text, &sampling, &mapping}) {
            h->Unlink();
        }
        integer.SetInt(9);
        decimal.SetFloat(9.0f);
        percent.SetPercent(0.9f);
        color.SetColor(ColorRGB{9.0f, 9.0f, 9.0f});
        truth.SetBool(true);
        text.SetString("nine");
        sampling.SetInt(2);
        mapping.SetInt(5);
    };
    // Expected and actual numbers pass through the same formatting, so 0.5 is compared as
    // "0.500000" on both sides.
    auto f = [](float v) { return std::to_string(v); };
    NodeTable* t = &table;
    // Out-of-range numbers are good values that get limited without a message: percent 1.5 becomes
    // 1.0 and blue 300 becomes 255. Only text that cannot be read as the kind at all counts as
    // bad.
    const std::vector<Kind> kinds = {
        {"integer", [&](const char* l) { return ReadLinkedInt(l, "X", &integer, t, context); },
         [&] { return std::to_string(integer.GetInt()); }, [&] { return integer.IsLinked(); },
         "X : 4", "4", "X : four", "X, Expecting a whole number", "0"},
        {"float", [&](const char* l) { return ReadLinkedFloat(l, "X", &decimal, t, context); },
         [&] { return f(decimal.GetFloat()); }, [&] { return decimal.IsLinked(); }, "X : 0.5",
         f(0.5f), "X : half", "X, Expecting a decimal number", f(0.0f)},
        {"percent", [&](const char* l) { return ReadLinkedPercent(l, "X", &percent, t, context); },
         [&] { return f(percent.GetPercent()); }, [&] { return percent.IsLinked(); }, "X : 1.5",
         f(1.0f), "X : most", "X, Expecting a number between 0.0 and 1.0", f(0.0f)},
        {"colour", [&](const char* l) { return ReadLinkedColor(l, "X", &color, t, context); },
         [&] {
             const ColorRGB c = color.GetColor();
             return f(c.red) + " " + f(c.green) + " " + f(c.blue);
         },
         [&] { return color.IsLinked(); }, "X : 1, 2, 300", f(1) + " " + f(2) + " " + f(255),
         "X : red", "X, Expecting 'Red, Green, Blue'", f(0) + " " + f(0) + " " + f(0)},
        {"boolean", [&](const char* l) { return ReadLinkedBool(l, "X", &truth, t, context); },
         [&] { return std::string(truth.GetBool() ? "true" : "false"); },
         [&] { return truth.IsLinked(); }, "X : FALSE", "false", "X : yes",
         "X, Expecting: TRUE/FALSE, Found: yes", "false"},
        {"text", [&](const char* l) { return ReadLinkedText(l, "X", &text, t, context); },
         [&] { return text.GetString(); }, [&] { return text.IsLinked(); }, "X : a b", "a b",
         nullptr, "", ""},
        {"sampling",
         [&](const char* l) { return ReadLinkedSampling(l, "X", &sampling, t, context); },
         [&] { return std::to_string(sampling.GetInt()); }, [&] { return sampling.IsLinked(); },
         "X : RECENTER", "1", "X : SOME", "X, Expecting: NONE/RECENTER/SSAMPLE, Found: SOME", "0"},
        {"mapping", [&](const char* l) { return ReadLinkedMapping(l, "X", &mapping, t, context); },
         [&] { return std::to_string(mapping.GetInt()); }, [&] { return mapping.IsLinked(); },
         "X : PLANAR_3D", "3", "X : FLAT",
         "X, Expecting: PLANAR_2D/CYLINDRICAL_2D/SPHERICAL_2D/PLANAR_3D/CYLINDRICAL_3D/"
         "SPHERICAL_3D, Found: FLAT",
         "0"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        RemoveMessages(group_, 0);
        reset();
        EXPECT_EQ(k.read(k.good), 0);
        EXPECT_EQ(k.value(), k.goodValue);
        ExpectNone();

        if (k.bad != nullptr) {
            // The good value was just stored, so the holder is made non-zero again; otherwise a
            // zero could not be credited to the bad line.
            reset();
            EXPECT_EQ(k.read(k.bad), Group());
            EXPECT_EQ(k.value(), k.zero);
            EXPECT_FALSE(k.linked());
            ExpectOnly(k.badDetail);
            RemoveMessages(group_, 0);
        }

        reset();
        // A line for another control must leave the value as it was, whereas a bad value for the
        // right control sets it to zero.
        const std::string before = k.value();
        EXPECT_EQ(k.read("Y : 1"), Group());
        EXPECT_EQ(k.value(), before);
        ExpectOnly("Expecting: \"X\", Found: \"Y : 1\"");
        RemoveMessages(group_, 0);

        reset();
        // Node 12 offers "Second" under every kind, so this one line can link each of the holders.
        EXPECT_EQ(k.read("X : Link_To 12 | Second"), 0);
        EXPECT_TRUE(k.linked());
        ExpectNone();
    }
    // Drops the link that the last pass made; those of earlier passes went at the next reset.
    reset();
}

TEST_F(LinkTextTest, WrittenLinksReadBackThroughTheRenumberedTable) {
    DFcolor color;
    DFfloat tweak;
    DFint count(3);
    // A link refers to the producer itself and not to its number. It is made while the texture has
    // id 7, yet it is written as 1 after the renumbering.
    ASSERT_EQ(color.Link(&texture, 0, context), 0);
    ASSERT_EQ(tweak.Link(&document, 100, context), 0);
    table.Renumber(&document);  // texture 1, other 2, document 0

    std::ostringstream out;
    EXPECT_EQ(WriteLinkedColor(out, "Color", &color, &table, context), 0);
    EXPECT_EQ(WriteLinkedFloat(out, "Scale", &tweak, &table, context), 0);
    EXPECT_EQ(WriteLinkedInt(out, "Count", &count, &table, context), 0);
    // The linked holders are written as links and the unlinked one as its plain value, all in the
    // same label layout that the readers accept.
    EXPECT_EQ(out.str(),
              "            Color                : Link_To 1 | Color\n"
              "            Scale                : Link_To 0 | My Tweak Name\n"
              "            Count                : 3\n");

    std::istringstream in(out.str());
    std::string line;
    DFcolor colorBack;
    DFfloat tweakBack;
    DFint countBack;
    ASSERT_TRUE(std::getline(in, line));
    // Must use the same table that wrote the line, because id 1 means the texture only after the
    // renumbering. The lines are read in the order they were written, since each reader insists on
    // its own label.
    EXPECT_EQ(ReadLinkedColor(line.c_str(), "Color", &colorBack, &table, context), 0);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ReadLinkedFloat(line.c_str(), "Scale", &tweakBack, &table, context), 0);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ReadLinkedInt(line.c_str(), "Count", &countBack, &table, context), 0);
    EXPECT_EQ(colorBack.GetLinkServer(), &texture);
    EXPECT_EQ(colorBack.GetLinkId(), 0);
    EXPECT_EQ(tweakBack.GetLinkServer(), &document);
    EXPECT_EQ(tweakBack.GetLinkId(), 100);
    EXPECT_EQ(countBack.GetInt(), 3);
    ExpectNone();
}

TEST_F(LinkTextTest, ProducerOutsideTheTableIsWrittenAsMinusOne) {
    // Never appended to the table, so there is no id to write for it, although the link itself
    // works.
    LinkTestNode stranger;
    stranger.Offered(InterfaceKind::Percent) = {{1, "Percent"}};
    DFpercent holder;
    ASSERT_EQ(holder.Link(&stranger, 1, context), 0);
    std::ostringstream out;
    // The last argument is the indent: 8 spaces here, against the 12 that the WriteLinked
    // functions produce.
    WriteLink(out, "Amount", &holder, &table, context, 8);
    EXPECT_EQ(out.str(), "        Amount               : Link_To -1 | Percent\n");
    // Read back, -1 names no node.
    DFpercent back;
    // Cuts the final newline, as reading the file line by line would.
    const std::string line = out.str().substr(0, out.str().size() - 1);
    EXPECT_EQ(ReadLinkedPercent(line.c_str(), "Amount", &back, &table, context), Group());
    ExpectOnly("Amount, Invalid link target label - -1");
}

// A text whose value is the word "Link_To" (or begins with it) is a text:
// only the whole link form links.
TEST_F(LinkTextTest, TextThatBeginsWithLinkToReadsBackAsText) {
    // "Link_To 7" is the telling case: a float reader reports it as an incomplete link, but a text
    // reader has to keep it as the value.
    for (const char* value : {"Link_To", "Link_To the past", "Link_To 7"}) {
        SCOPED_TRACE(value);
        DFstring text;
        text.SetString(value);
        std::ostringstream written;
        EXPECT_EQ(WriteLinkedText(written, "Caption", &text, &table, context), 0);
        DFstring read;
        // The written line still ends in its newline, which must not become part of the text.
        EXPECT_EQ(ReadLinkedText(written.str().c_str(), "Caption", &read, &table, context), 0);
        EXPECT_FALSE(read.IsLinked());
        EXPECT_EQ(read.GetString(), value);
    }
    ExpectNone();
}

// A link line never grows past what a reader takes, whatever the name.
TEST_F(LinkTextTest, LongInterfaceNamesAreCutToFitTheLine) {
    // Longer than the whole line may be, so the name has to be shortened when it is written.
    const std::string name(3000, 'n');
    document.Offered(InterfaceKind::Float).push_back({101, name});
    DFfloat holder;
    ASSERT_EQ(holder.Link(&document, 101, context), 0);
    std::ostringstream written;
    EXPECT_EQ(WriteLinkedFloat(written, "Size", &holder, &table, context), 0);
    const std::string line = written.str();
    EXPECT_LT(line.size(), 2048u);
    // The newline directly after the shortened name shows that the cut takes the end of the name
    // and not the end of the line.
    EXPECT_NE(line.find("Link_To 0 | " + name.substr(0, kNameTextRoom) + "\n"), std::string::npos);
}

}  // namespace
