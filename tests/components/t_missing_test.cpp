#include "components/t_missing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/node_map.h"
#include "model/node_table.h"
#include "model/qm_texture.h"
#include "tests/support/message_fixture.h"

namespace {

// Takes any of the three holder lists, whose element types differ, and reduces it to one flag per
// holder in list order.
std::vector<bool> Linked(const auto& holders) {
    std::vector<bool> linked;
    for (const auto& holder : holders) {
        linked.push_back(holder->IsLinked());
    }
    return linked;
}

// Walks the list with its own cursor, so it rewinds first and leaves the cursor at the end.
// Producers that occur twice are kept twice.
std::vector<HookupServer*> Producers(NodeList* list) {
    std::vector<HookupServer*> producers;
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        producers.push_back(*list->Current());
    }
    return producers;
}

// Sets only the shading point; the other fields of the record keep their defaults.
SampleRecord At(float x, float y, float z = 0.0f) {
    SampleRecord sample;
    sample.point = Vec3{x, y, z};
    return sample;
}

// Three producers in a node table under the ids that the fixture's links
// name (3 percent, 4 bump, 5 colour); id 9 is left out.
class MissingReadTest : public MessageGroupTest {
  protected:
    void SetUp() override {
        // The base fixture comes first, as the message group it prepares is used by all the
        // reading tests.
        MessageGroupTest::SetUp();
        table_.Append(&percentSource_, 3, 1);
        table_.Append(&bumpSource_, 4, 2);
        table_.Append(&colorSource_, 5, 3);
    }

    // Reads an entry whose node line has already been taken.
    int32_t ReadEntry(T_Missing* node, std::istream& in) { return node->Read(in, &table_); }

    // Gives only the detail texts, in the order of the records, so a test can compare all messages
    // at once.
    std::vector<std::string> Details() const {
        std::vector<std::string> details;
        for (const MessageRecord& record : Records()) {
            details.push_back(record.detail);
        }
        return details;
    }

    // The node under test also serves as producer: a T_Missing offers just the output of its own
    // type, which gives one source for each kind of link.
    T_Missing percentSource_{1, 0, KVE_PERCENT};
    T_Missing bumpSource_{1, 1, KVE_BUMP};
    T_Missing colorSource_{1, 2, KVE_COLOR};
    // Declared after the producers and therefore destroyed before them, so the table never holds
    // addresses of nodes that are gone.
    NodeTable table_;
};

TEST_F(MissingReadTest, KeepsOnlyTheLinksOfTheBlock) {
    std::ifstream in(QUINTREL_TEST_DATA_DIR "/components/missing_links.tdf");
    ASSERT_TRUE(in.is_open());
    std::string nodeLine;
    // Takes the node line off the stream, because Read expects to start at the opening brace.
    std::getline(in, nodeLine);

    T_Missing node(4, 2, KVE_COLOR);
    // Links that cannot be made are reported as messages, but the entry still counts as read: the
    // result is 0.
    EXPECT_EQ(ReadEntry(&node, in), 0);

    // Color_Mix names both "Color" and "Percent": a colour holder that finds
    // no colour interface "Percent" and a linked percent holder. Broken
    // names a node that the table lacks and still adds its holder.
    EXPECT_EQ(Linked(node.ColorHolders()), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Linked(node.PercentHolders()), (std::vector<bool>{true, true}));
    EXPECT_EQ(Linked(node.BumpHolders()), (std::vector<bool>{true}));
    EXPECT_EQ(Details(), (std::vector<std::string>{
                             "Color_Mix, cannot create 'Percent' link to specified link target",
                             "Broken, Invalid link target label - 9"}));

    // Colour holders first, then percent, then bump.
    std::unique_ptr<NodeList> inputs(node.ListInputNodes());
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(Producers(inputs.get()), (std::vector<HookupServer*>{&colorSource_, &percentSource_,
                                                                   &percentSource_, &bumpSource_}));

    // The plain node line was read; the transform lines were not.
    EXPECT_EQ(node.LayoutColumn(), 1);
    EXPECT_EQ(node.LayoutRow(), 2);
    // Element 3 holds the x shift of the transform, so 0 shows that the Trans lines in the block
    // had no effect.
    EXPECT_EQ(node.GetTransform().forward[3], 0.0f);
    // The next node's line is left for the document reader.
    std::string next;
    // Reading must stop right behind the closing brace of its own block; one line more and the
    // next node would be lost.
    std::getline(in, next);
    EXPECT_EQ(next, "    Noise 7 : Cellular Color");
}

TEST_F(MissingReadTest, ABlockWithoutLinksLeavesNoHolders) {
    std::istringstream in(
        "{\n"
        "ZephData: 0, 3, 250\n"
        "Common:\n"
        "Scale : 2.5\n"
        "Tint : 10, 20, 30\n");  // no closing brace: the end of the stream ends it
    T_Missing node(4, 2, KVE_PERCENT);
    EXPECT_EQ(ReadEntry(&node, in), 0);
    ExpectNone();
    EXPECT_TRUE(node.ColorHolders().empty());
    EXPECT_TRUE(node.PercentHolders().empty());
    EXPECT_TRUE(node.BumpHolders().empty());
    // Without links the list is empty but not null, so callers may walk it without a check.
    std::unique_ptr<NodeList> inputs(node.ListInputNodes());
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->Count(), 0);
}

TEST_F(MissingReadTest, AMissingOpeningBraceIsReportedAndReadingGoesOn) {
    // The line found in place of the brace is used up by the message. The second ZephData line is
    // thus the one that counts, and the column reads 5 and not 0.
    std::istringstream in(
        "ZephData: 0, 3, 250\n"
        "ZephData: 5, 6, 250\n"
        "Amount : Link_To 3 | Percent\n"
        "}\n");
    T_Missing node(4, 2, KVE_PERCENT);
    EXPECT_EQ(ReadEntry(&node, in), 0);
    EXPECT_EQ(Details(),
              (std::vector<std::string>{"Expecting: \"{\", Found: \"ZephData: 0, 3, 250\""}));
    EXPECT_EQ(node.LayoutColumn(), 5);
    EXPECT_EQ(Linked(node.PercentHolders()), (std::vector<bool>{true}));
}

// ---- pattern ----------------------------------------------------------------

TEST(MissingPatternTest, RedCrossOnBlackInEveryUnitCell) {
    struct Case {
        const char* what;
        float x, y;
        float v;
    };
    // Only the position within the unit cell matters: (-0.3, 0.3) folds to (0.7, 0.3), where x + y
    // = 1, and (1.5, -2.5) to the centre. Along the diagonal the cross is full at 0.6, half at 0.8
    // and gone at 0.9. An infinite coordinate has no place in a cell and gives 0.
    const Case cases[] = {
        {"cell centre", 0.5f, 0.5f, 1.0f},
        {"off both diagonals", 0.75f, 0.5f, 0.0f},
        {"near the centre", 0.55f, 0.5f, 0.7592876f},
        {"near the centre in y", 0.5f, 0.54f, 0.8588647f},
        {"on a diagonal", 0.6f, 0.6f, 1.0f},
        {"on the other diagonal, negative x", -0.3f, 0.3f, 1.0f},
        {"another cell", 1.5f, -2.5f, 1.0f},
        {"diagonal leaving the centre square", 0.8f, 0.8f, 0.5f},
        {"diagonal outside the centre square", 0.9f, 0.9f, 0.0f},
        {"infinite", std::numeric_limits<float>::infinity(), 0.5f, 0.0f},
    };
    const int32_t types[] = {KVE_COLOR, KVE_PERCENT, KVE_BUMP};
    // All three evaluators must answer the pattern whatever output type the node was made with.
    for (int32_t type : types) {
        T_Missing node(0, 0, type);
        // The pattern follows the shading point, not the node's own placement.
        Transform shifted;
        QMTexture::ApplyTranslation(&shifted, 0.25f, 0.0f, 0.0f);
        node.SetTransform(shifted);
        for (const Case& c : cases) {
            // The z of 7 must not influence the pattern, which lies in x and y.
            SampleRecord sample = At(c.x, c.y, 7.0f);
            const ColorRGB color = node.EvaluateColor(&sample);
            // Colour channels run to 255, so the red is v * 255, whereas percent and bump return v
            // itself.
            EXPECT_NEAR(color.red, c.v * 255.0f, 1e-3f) << c.what << ", type " << type;
            EXPECT_EQ(color.green, 0.0f) << c.what;
            EXPECT_EQ(color.blue, 0.0f) << c.what;
            EXPECT_NEAR(node.EvaluatePercent(&sample), c.v, 1e-5f) << c.what;
            EXPECT_NEAR(node.EvaluateBump(&sample), c.v, 1e-5f) << c.what;
        }
    }
}

// ---- outputs ----------------------------------------------------------------

TEST(MissingOutputTest, OffersOnlyTheOutputOfItsOwnType) {
    QMTexture consumer(KVE_COLOR, kSourceTexture);
    for (int32_t type : {KVE_COLOR, KVE_PERCENT, KVE_BUMP}) {
        T_Missing node(0, 0, type);
        // Each list call hands over a new list, or null when the node has no such output; the
        // unique_ptr releases it.
        std::unique_ptr<InterfaceList> color(node.ListInterfaces_Color(nullptr));
        std::unique_ptr<InterfaceList> percent(node.ListInterfaces_Percent(nullptr));
        std::unique_ptr<InterfaceList> bump(node.ListInterfaces_Float(nullptr));
        std::unique_ptr<InterfaceList> point(node.ListInterfaces_Point(nullptr));
        EXPECT_EQ(color != nullptr, type == KVE_COLOR) << type;
        EXPECT_EQ(percent != nullptr, type == KVE_PERCENT) << type;
        EXPECT_EQ(bump != nullptr, type == KVE_BUMP) << type;
        EXPECT_EQ(point, nullptr) << type;

        // Declared after the node, so the holders are destroyed first and let go of it while it
        // still exists.
        DFcolor colorIn;
        DFpercent percentIn;
        DFfloat bumpIn;
        DFpoint pointIn;
        HookupServer* context = consumer.LinkContext();
        // Every kind of holder tries to link to the same node. An attempt of the wrong kind must
        // leave the holder unlinked.
        colorIn.Link(&node, 0, context);
        percentIn.Link(&node, 1, context);
        bumpIn.Link(&node, 2, context);
        pointIn.Link(&node, 3, context);
        EXPECT_EQ(colorIn.IsLinked(), type == KVE_COLOR) << type;
        EXPECT_EQ(percentIn.IsLinked(), type == KVE_PERCENT) << type;
        EXPECT_EQ(bumpIn.IsLinked(), type == KVE_BUMP) << type;
        EXPECT_FALSE(pointIn.IsLinked()) << type;
    }
}

// The block is written back as read, each kept link under the id that its
// producer has in the writer's table: here the table is numbered anew, so
// 5 becomes 3 and 3 becomes 1; a link that names no node, or a line that
// made no linked holder, is written with -1.
TEST_F(MissingReadTest, WritesTheBlockBackWithTheWritersIds) {
    const std::string block =
        "        Transform:\n"
        "            Trans_0 : 1, 0, 0, 0\n"
        "        Common:\n"
        "            Tint : Link_To 5 | Color\n"
        "            Mix  :   Link_To   3 | Percent\n"
        "            Gone : Link_To 9 | Color\n"
        "            Odd  : Link_To 4 | Float\n"
        "            Text : see Link_To 4\n"
        "            Scale : 2.5\n"
        "            Points\n"
        "            {\n"
        "            0, 1\n";
    // The text closes only one of its two open braces. The expected output has a further one,
    // indented by eight blanks, which shows that writing balances the kept block.
    std::istringstream in("{\n        ZephData: 2, 1, 250\n" + block + "}\n");
    T_Missing node(4, 2, KVE_COLOR);
    ASSERT_EQ(ReadEntry(&node, in), 0);
    RemoveMessages(group_, 0);
    // The node joins the table last under id 8. Renumbering in table order turns 3, 4, 5 and 8
    // into 1, 2, 3 and 4, which is why the node line is later searched for 4.
    table_.Append(&node, 8, 4);
    table_.Renumber(nullptr);

    std::ostringstream out;
    EXPECT_EQ(node.Write(out, &table_), 0);
    const std::string written = out.str();
    const size_t blockStart = written.find("    {\n");
    ASSERT_NE(blockStart, std::string::npos);
    // The node line carries the node's own new id.
    EXPECT_NE(written.substr(0, written.find('\n')).find(" 4 : "), std::string::npos) << written;
    // Everything from the brace on is compared, including the odd spacing in "Mix". Only the id in
    // a link value changes; the "Link_To 4" inside the value of "Text" stays, since that value
    // does not begin with it.
    EXPECT_EQ(written.substr(blockStart),
              "    {\n        ZephData: 2, 1, 250\n"
              "        Transform:\n"
              "            Trans_0 : 1, 0, 0, 0\n"
              "        Common:\n"
              "            Tint : Link_To 3 | Color\n"
              "            Mix  :   Link_To   1 | Percent\n"
              "            Gone : Link_To -1 | Color\n"
              "            Odd  : Link_To -1 | Float\n"
              "            Text : see Link_To 4\n"
              "            Scale : 2.5\n"
              "            Points\n"
              "            {\n"
              "            0, 1\n"
              "        }\n"
              "    }\n");

    // Read back, the text is the same; a producer that is gone is -1.
    std::istringstream again(written.substr(blockStart));
    T_Missing copy(4, 2, KVE_COLOR);
    ASSERT_EQ(ReadEntry(&copy, again), 0);
    RemoveMessages(group_, 0);
    // The producer still exists and stays linked, but has no id in the table any more, so its link
    // must be written as -1.
    table_.Remove(&percentSource_);
    std::ostringstream second;
    EXPECT_EQ(copy.Write(second, &table_), 0);
    std::string expected = written.substr(blockStart);
    // Only the 11 characters of "Link_To   1" are replaced. The three blanks before the id are
    // kept, so the rest of the line must match as it stands.
    expected.replace(expected.find("Link_To   1"), 11, "Link_To   -1");
    const std::string rewritten = second.str();
    // The copy was never added to table_, and the comparison starts at the brace, below the node
    // line.
    EXPECT_EQ(rewritten.substr(rewritten.find("    {\n")), expected);
}

// Copied into another document, the copy's links follow the copied
// producers and are written under their ids there.
TEST_F(MissingReadTest, ACopyWritesItsLinksUnderTheCopiedProducersIds) {
    std::istringstream in("{\nZephData: 0, 0, 250\nTint : Link_To 5 | Color\n}\n");
    T_Missing node(4, 2, KVE_COLOR);
    ASSERT_EQ(ReadEntry(&node, in), 0);
    NodeMap map;
    ASSERT_EQ(node.Clone(&map, 0, 0, 0), 0);
    const auto& pairs = map.Pairs(NodeMap::kSameKind);
    ASSERT_EQ(pairs.size(), 2u);
    // The test takes ownership of both new objects. The copy is declared second and so destroyed
    // first, which releases its link before the producer goes.
    std::unique_ptr<HookupServer> producer(pairs[0].newObject);
    std::unique_ptr<T_Missing> copy(dynamic_cast<T_Missing*>(pairs[1].newObject));
    ASSERT_NE(copy, nullptr);
    // In this table the copy has id 1 and the copied producer id 2. The original id 5 must
    // therefore come out as 2, which a link still aimed at the original could not give.
    NodeTable other;
    other.Append(copy.get(), 1, 1);
    other.Append(dynamic_cast<ZephNode*>(producer.get()), 2, 2);
    std::ostringstream out;
    EXPECT_EQ(copy->Write(out, &other), 0);
    EXPECT_NE(out.str().find("\nTint : Link_To 2 | Color\n    }\n"), std::string::npos)
        << out.str();
}

// ---- clone ------------------------------------------------------------------

class MissingCloneTest : public MissingReadTest {
  protected:
    // Colour holders: linked to 5, unlinked; percent linked to 3; one
    // unlinked bump holder (its link names no node).
    void SetUp() override {
        MissingReadTest::SetUp();
        std::istringstream in(
            "{\n"
            "ZephData: 2, 1, 250\n"
            "Tint : Link_To 5 | Color\n"
            "Base : Link_To 9 | Color\n"
            "Amount : Link_To 3 | Percent\n"
            "Height : Link_To 9 | Bump\n"
            "}\n");
        ASSERT_EQ(ReadEntry(&node_, in), 0);
        // A placement other than the default, so that the clone test can tell a copied transform
        // from a fresh one.
        Transform shifted;
        QMTexture::ApplyTranslation(&shifted, 1.0f, 2.0f, 3.0f);
        node_.SetTransform(shifted);
        // Id 9 is not in the table and has raised messages; they are cleared so that ExpectNone
        // later speaks for the cloning alone.
        RemoveMessages(group_, 0);
    }

    // A member of the derived fixture, hence destroyed before the producers in the base that its
    // holders link to.
    T_Missing node_{7, 3, KVE_COLOR};
};

TEST_F(MissingCloneTest, CopiesTheProducersFirstThenItselfWithItsLinks) {
    NodeMap map;
    EXPECT_EQ(node_.Clone(&map, 0, 0, 0), 0);
    // The pairs come in the order of copying. Producers go first, so that when the node itself is
    // copied, its links can be led to their new counterparts through the map.
    const auto& pairs = map.Pairs(NodeMap::kSameKind);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].oldObject, &colorSource_);
    EXPECT_EQ(pairs[1].oldObject, &percentSource_);
    EXPECT_EQ(pairs[2].oldObject, &node_);
    EXPECT_TRUE(map.Pairs(NodeMap::kConverted).empty());

    std::unique_ptr<HookupServer> colorCopy(pairs[0].newObject);
    std::unique_ptr<HookupServer> percentCopy(pairs[1].newObject);
    std::unique_ptr<T_Missing> copy(dynamic_cast<T_Missing*>(pairs[2].newObject));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassIndex(), 7);
    EXPECT_EQ(copy->ComponentIndex(), 3);
    EXPECT_EQ(copy->Type(), KVE_COLOR);
    EXPECT_EQ(copy->LayoutColumn(), 2);
    // Element 7 is the y shift, set to 2 in SetUp.
    EXPECT_EQ(copy->GetTransform().forward[7], 2.0f);
    // Unlinked holders are copied as well, so the lists of the copy keep their length and order.
    EXPECT_EQ(Linked(copy->ColorHolders()), (std::vector<bool>{true, false}));
    EXPECT_EQ(Linked(copy->PercentHolders()), (std::vector<bool>{true}));
    EXPECT_EQ(Linked(copy->BumpHolders()), (std::vector<bool>{false}));
    // The links must lead to the new producers; a link to an original would tie the two documents
    // together.
    EXPECT_EQ(copy->ColorHolders()[0]->GetLinkServer(), colorCopy.get());
    EXPECT_EQ(copy->PercentHolders()[0]->GetLinkServer(), percentCopy.get());
    ExpectNone();
    // The copy goes first: its holders let go of the producers' copies.
    copy.reset();
    EXPECT_EQ(colorCopy->HookupCount(), 0);
}

TEST_F(MissingCloneTest, ShallowCopiesOnlyItselfAndConversionIsRefused) {
    NodeMap shallow;
    // The last argument asks for a shallow copy. Only the node enters the map; its holders are
    // still created, but none is linked.
    EXPECT_EQ(node_.Clone(&shallow, 0, 0, 1), 0);
    ASSERT_EQ(shallow.Pairs(NodeMap::kSameKind).size(), 1u);
    std::unique_ptr<T_Missing> copy(
        dynamic_cast<T_Missing*>(shallow.Pairs(NodeMap::kSameKind)[0].newObject));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Linked(copy->ColorHolders()), (std::vector<bool>{false, false}));

    NodeMap converting;
    // Asked to convert to percent, Clone answers 1 and adds nothing to either list, so there is no
    // object to release.
    EXPECT_EQ(node_.Clone(&converting, KVE_PERCENT, 1, 0), 1);
    EXPECT_TRUE(converting.Pairs(NodeMap::kSameKind).empty());
    EXPECT_TRUE(converting.Pairs(NodeMap::kConverted).empty());
}

TEST_F(MissingCloneTest, AProducerAlreadyInTheMapIsNotCopiedAgain) {
    NodeMap map;
    T_Missing already(1, 2, KVE_COLOR);
    // Entered beforehand, as if an earlier clone had copied this producer. It remains pairs[0],
    // which moves the percent copy to index 1 and the node to index 2.
    map.Add(NodeMap::kSameKind, &colorSource_, &already);
    EXPECT_EQ(node_.Clone(&map, 0, 0, 0), 0);
    const auto& pairs = map.Pairs(NodeMap::kSameKind);
    ASSERT_EQ(pairs.size(), 3u);
    // The first pair gets no unique_ptr, because its new object is the local variable above. That
    // variable is declared before the copy and so outlives the link to it.
    std::unique_ptr<HookupServer> percentCopy(pairs[1].newObject);
    std::unique_ptr<T_Missing> copy(dynamic_cast<T_Missing*>(pairs[2].newObject));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ColorHolders()[0]->GetLinkServer(), &already);
}

TEST(MissingCopyTest, CopyCommonTakesOnlyAnotherPlaceholder) {
    T_Missing node(0, 0, KVE_COLOR);
    QMTexture other(KVE_COLOR, kSourceTexture);
    NodeMap map;
    // A texture of another class is refused with 1, even with the same output type, and so is a
    // null source.
    EXPECT_EQ(node.CopyCommon(&other, &map, 0), 1);
    EXPECT_EQ(node.CopyCommon(nullptr, &map, 0), 1);
}

}  // namespace
