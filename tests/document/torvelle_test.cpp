/*
 * Checks a document as the owner of its nodes: its info record, the choice of a root, taking in
 * and deleting subtrees, renumbering for output, and teardown in different orders. Nodes are
 * created bare, then handed over through AdoptNode or AppendSubtree, after which the document
 * deletes them. Holders link nodes to each other and to the document, and when a producer goes,
 * its readers must end up unlinked and still usable.
 */
#include "document/torvelle.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "model/node_table.h"
#include "model/qm_texture.h"
#include "shader/basic_shader.h"
#include "tests/document/document_nodes.h"
#include "tweaks/tweak_classes.h"

namespace {

using quintrel_test::AddTweak;
using quintrel_test::LinkByName;

// Counts the nodes alive, so tests see what a deletion took.
class CountedShader : public Tc_BasicShader {
  public:
    // One count for the whole process, so tests compare it with a value taken beforehand and not
    // with a fixed number.
    static inline int alive = 0;
    CountedShader() { ++alive; }
    ~CountedShader() override { --alive; }
};

// Returns the node so that creating, placing and storing it fit in one expression. Ownership stays
// with the caller.
ZephNode* Place(ZephNode* node, int32_t column, int32_t row) {
    node->SetLayoutColumn(column);
    node->SetLayoutRow(row);
    return node;
}

TEST(TorvelleInfo, NewRecordAndAssignment) {
    TorvelleInfo info;
    EXPECT_EQ(info.name, "Unnamed");
    EXPECT_EQ(info.version, "2.50");
    EXPECT_EQ(info.comment, "No Comment");
    // These optionals start without a value, unlike name and comment, which start with a default
    // text.
    EXPECT_FALSE(info.modified.has_value());
    EXPECT_FALSE(info.author.has_value());
    EXPECT_FALSE(info.search.has_value());
    EXPECT_EQ(info.preferredMapping, 1);
    EXPECT_EQ(info.repeatFrame, 1);
    EXPECT_EQ(info.aspectWidth, 10);
    EXPECT_EQ(info.aspectHeight, 10);
    EXPECT_EQ(info.scale, 1.0f);

    TorvelleInfo other;
    // The target still holds "Unnamed", so the assignment has to clear a text as well as copy one.
    other.name.reset();
    other.author = "Ann";
    other.heading = 30.0f;
    info = other;
    EXPECT_FALSE(info.name.has_value()) << "a missing text stays missing";
    EXPECT_EQ(info.author, "Ann");
    EXPECT_EQ(info.heading, 30.0f);
    const TorvelleInfo& same = info;
    // A self-assignment through a reference; the texts must survive it.
    info = same;
    EXPECT_EQ(info.author, "Ann");
}

TEST(TorvelleRoot, FirstTextureOrShaderAtTheOriginInTableOrder) {
    struct Case {
        const char* what;
        // A 0 ends the row early, and the places beyond it are never read.
        int32_t sources[3];
        int32_t places[3][2];
        int root;  // index, -1 for none
    } cases[] = {
        {"a generator at (0, 0) is no root", {kSourceGenerator, 0, 0}, {{0, 0}}, -1},
        {"no node at (0, 0)", {kSourceTexture, kSourceShader, 0}, {{1, 0}, {0, 1}}, -1},
        {"the first of two", {kSourceTexture, kSourceShader, 0}, {{0, 0}, {0, 0}}, 0},
        {"past a generator",
         {kSourceGenerator, kSourceTrigger, kSourceShader},
         {{0, 0}, {0, 0}, {0, 0}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Torvelle document;
        ZephNode* nodes[3] = {};
        for (int i = 0; i < 3 && c.sources[i] != 0; ++i) {
            auto node = std::make_unique<QMTexture>(KVE_COLOR, c.sources[i]);
            // The raw pointer is taken before the move empties the unique_ptr. It stays valid
            // afterwards because the document keeps the node alive.
            nodes[i] = Place(node.get(), c.places[i][0], c.places[i][1]);
            ASSERT_TRUE(document.AdoptNode(std::move(node), i + 1, i));
        }
        // In the last case all three nodes sit at (0, 0), but the generator and the trigger are
        // passed over, which leaves index 2. In the second case, (1, 0) and (0, 1) each miss in
        // one coordinate.
        EXPECT_EQ(document.FindRoot(), c.root < 0 ? nullptr : nodes[c.root]);
    }
}

TEST(TorvelleRoot, SetRootKeepsTheFirstRoot) {
    Torvelle document;
    auto* first = new Tc_BasicShader;
    auto* second = new Tc_BasicShader;
    auto* generator = new QMTexture(KVE_COLOR, kSourceGenerator);
    ASSERT_TRUE(document.AdoptNode(std::unique_ptr<ZephNode>(first), 1, 0));
    ASSERT_TRUE(document.AdoptNode(std::unique_ptr<ZephNode>(second), 2, 1));
    ASSERT_TRUE(document.AdoptNode(std::unique_ptr<ZephNode>(generator), 3, 2));

    // SetRoot reports nothing back, so a refusal shows only in the column, which stays at the -1
    // of a node not yet placed.
    document.SetRoot(generator);
    EXPECT_EQ(generator->LayoutColumn(), -1) << "a generator cannot be the root";
    Tc_BasicShader stranger;
    document.SetRoot(&stranger);
    EXPECT_EQ(stranger.LayoutColumn(), -1) << "not in the table";

    document.SetRoot(first);
    EXPECT_EQ(document.FindRoot(), first);
    document.SetRoot(second);
    EXPECT_EQ(second->LayoutColumn(), -1);
    EXPECT_EQ(document.FindRoot(), first);
    document.SetRoot(first);
    EXPECT_EQ(document.FindRoot(), first) << "the root itself may be set again";
}

// root reads a and b; a and b both read shared.
struct Diamond {
    // The struct frees none of these nodes. A test has to hand them to the document with
    // AppendSubtree, and the pointers dangle once the document has deleted them.
    CountedShader* root = new CountedShader;
    CountedShader* a = new CountedShader;
    CountedShader* b = new CountedShader;
    CountedShader* shared = new CountedShader;

    explicit Diamond(Torvelle& document) {
        LinkByName(root->surfaceColor, *root, *a, "Color");
        LinkByName(root->environment, *root, *b, "Color");
        LinkByName(a->surfaceColor, *a, *shared, "Color");
        LinkByName(b->surfaceColor, *b, *shared, "Color");
        // The root also reads the document itself, through a trigger and a tweak, so a walk over
        // producers meets the document and has to leave it out of the table.
        LinkByName(root->specularLevel, *root, document, "Trigger_0");
        auto* shine = AddTweak<QM_Tweak_Percent>(document, "Shine");
        root->glossiness.Link(&document, shine->Id(), root->LinkContext());
    }
};

TEST(TorvelleSubtree, AppendTakesEveryProducerOnceAndNeverTheDocument) {
    // Taken before any node exists and compared after the inner scope has destroyed the document.
    const int before = CountedShader::alive;
    {
        Torvelle document;
        Diamond graph(document);
        ASSERT_EQ(document.AppendSubtree(graph.root), 0);
        ASSERT_EQ(document.Nodes().Size(), 4u);
        EXPECT_EQ(document.Nodes()[0].node, graph.root);
        EXPECT_EQ(document.Nodes()[1].node, graph.a);
        EXPECT_EQ(document.Nodes()[2].node, graph.b);
        // Both of the root's direct producers come before the shared one; a depth-first walk would
        // have put it third.
        EXPECT_EQ(document.Nodes()[3].node, graph.shared);
        EXPECT_FALSE(document.Nodes().Contains(&document));
        EXPECT_EQ(document.AppendSubtree(graph.a), 0);
        EXPECT_EQ(document.Nodes().Size(), 4u) << "nothing twice";
        EXPECT_EQ(document.AppendSubtree(nullptr), 2);
    }
    EXPECT_EQ(CountedShader::alive, before) << "the document deleted what it owned";
}

TEST(TorvelleSubtree, DeleteSubtreeSparesTheNodeToKeep) {
    Torvelle document;
    Diamond graph(document);
    ASSERT_EQ(document.AppendSubtree(graph.root), 0);
    const int before = CountedShader::alive;
    // The walk from a reaches shared, which is named as the one to keep, so only a dies and the
    // count falls by one. The root loses its link to a, while b still reads shared.
    document.DeleteSubtree(graph.a, graph.shared);
    EXPECT_EQ(CountedShader::alive, before - 1);
    ASSERT_EQ(document.Nodes().Size(), 3u) << "the deleted node left the table";
    EXPECT_FALSE(graph.root->surfaceColor.IsLinked());
    EXPECT_TRUE(graph.b->surfaceColor.IsLinked());

    // Takes the remaining root, b and shared, four deletions in all with the earlier one. The
    // document is reachable from the root and lives on the stack, so it is passed as the node to
    // keep.
    document.DeleteSubtree(graph.root, &document);
    EXPECT_EQ(CountedShader::alive, before - 4);
    EXPECT_TRUE(document.Nodes().Empty());
    EXPECT_EQ(document.Tweaker().Count(), 1) << "the document and its tweaks stay";
}

TEST(TorvelleSubtree, DeleteAllNodesEmptiesTheTableButKeepsTheDocument) {
    Torvelle document;
    Diamond graph(document);
    ASSERT_EQ(document.AppendSubtree(graph.root), 0);
    // The document now stands in its own table, and DeleteAllNodes must drop that entry without
    // deleting the object it is running on.
    ASSERT_TRUE(document.Nodes().Append(&document, 0, -1));
    const int before = CountedShader::alive;
    document.DeleteAllNodes();
    EXPECT_EQ(CountedShader::alive, before - 4);
    EXPECT_TRUE(document.Nodes().Empty());
    EXPECT_EQ(document.HookupCount(), 0) << "every hookup went with its consumer";
}

TEST(TorvelleNodes, RenumberedTableWritesLinksToTheDocumentAsZero) {
    Torvelle document;
    auto* root = new Tc_BasicShader;
    auto* leaf = new Tc_BasicShader;
    auto* tint = AddTweak<QM_Tweak_Color>(document, "Tint");
    ASSERT_TRUE(document.AdoptNode(std::unique_ptr<ZephNode>(root), 7, 0));
    ASSERT_TRUE(document.AdoptNode(std::unique_ptr<ZephNode>(leaf), 12, 5));
    ASSERT_EQ(LinkByName(root->surfaceColor, *root, *leaf, "Color"), 0);
    ASSERT_EQ(LinkByName(root->environment, *root, document, "Tint"), tint->Id());
    ASSERT_TRUE(document.Nodes().Append(&document, 0, -1));
    // The node passed in gets 0 and the others count from 1 in table order, so ids 7 and 12 become
    // 1 and 2.
    document.Nodes().Renumber(&document);
    EXPECT_EQ(document.Nodes()[0].id, 1);
    EXPECT_EQ(document.Nodes()[1].id, 2);
    EXPECT_EQ(document.Nodes()[2].id, 0);

    std::ostringstream out;
    // The table supplies the numbers for the links: the leaf is written as 2, its new id, and the
    // document as 0.
    static_cast<StreamServer*>(root)->Write(out, &document.Nodes());
    const std::string text = out.str();
    EXPECT_NE(text.find("Surface_Color        : Link_To 2 | Color\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Environment          : Link_To 0 | Tint\n"), std::string::npos) << text;
}

TEST(TorvelleLifetime, AnyOrderOfDeletingIsSafe) {
    // A node outside every table outlives the document it reads from.
    auto outsider = std::make_unique<Tc_BasicShader>();
    auto document = std::make_unique<Torvelle>();
    auto* tint = AddTweak<QM_Tweak_Color>(*document, "Tint");
    ASSERT_EQ(outsider->BindDocument(document.get()), 0);
    LinkByName(outsider->environment, *outsider, *document, "Tint");
    LinkByName(outsider->glossiness, *outsider, *document, "Trigger_2");
    tint->SetValue(ColorRGB{9, 9, 9});
    EXPECT_EQ(outsider->environment.GetColor(), (ColorRGB{9, 9, 9}));
    // The three holders checked next cover the three ways of reading a document: a tweak, a
    // trigger and a built-in joined by BindDocument.
    document.reset();
    EXPECT_FALSE(outsider->environment.IsLinked());
    EXPECT_FALSE(outsider->glossiness.IsLinked());
    EXPECT_FALSE(outsider->incidentVector.IsLinked());
    SampleRecord sample;
    sample.normal = Vec3{0, 0, 1};
    // No result is compared; the point is that evaluation runs through with the document gone.
    outsider->EvaluateColor(&sample);

    // Consumers, producers and tweaks of one document, deleted piecemeal.
    Torvelle owner;
    auto* consumer = new Tc_BasicShader;
    auto* producer = new Tc_BasicShader;
    ASSERT_TRUE(owner.AdoptNode(std::unique_ptr<ZephNode>(consumer), 1, 0));
    ASSERT_TRUE(owner.AdoptNode(std::unique_ptr<ZephNode>(producer), 2, 1));
    auto* shine = AddTweak<QM_Tweak_Percent>(owner, "Shine");
    LinkByName(consumer->surfaceColor, *consumer, *producer, "Color");
    LinkByName(producer->alpha, *producer, owner, "Shine");
    LinkByName(consumer->alpha, *consumer, owner, "Trigger_1");
    consumer->BindDocument(&owner);
    producer->BindDocument(&owner);
    // Nothing is named to keep. The producer reads the owner through Shine and its binding, yet
    // the owner has to survive, as the calls after this use it.
    owner.DeleteSubtree(producer, nullptr);
    EXPECT_FALSE(consumer->surfaceColor.IsLinked());
    // The only reader of Shine went with the producer, so the tweak is removed after its consumer,
    // the reverse of the usual risk order.
    owner.Tweaker().Remove(shine);
    // The consumer now has no producer node but still reads Trigger_1 and the built-ins of the
    // living document.
    consumer->EvaluateColor(&sample);
}

}  // namespace
