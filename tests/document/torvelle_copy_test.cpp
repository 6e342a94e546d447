/*
 * Subtrees of linked nodes are copied out of one document into a CopyBuffer and pasted into
 * another, and the result is compared with the source by structure, tweaks and evaluated colours.
 * CopySubtree fills the buffer with nodes and the tweaks they read, PasteSubtree builds nodes from
 * it, and the pasted nodes join the target's table only with a later AppendSubtree. The tests also
 * cover refusals: null arguments, impossible conversions, a copy that records an error, and link
 * loops. After a failed call the out pointer or buffer root must be null and the source unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/torvelle.h"
#include "fileformat/message_list.h"
#include "model/node_map.h"
#include "model/qm_texture.h"
#include "shader/basic_shader.h"
#include "tests/document/document_nodes.h"
#include "tests/support/message_fixture.h"
#include "tweaks/tweak_classes.h"

namespace {

using quintrel_test::AddTweak;
using quintrel_test::LinkByName;

// Copying and pasting a loop must both record this same text, so the loop tests compare with it
// twice.
constexpr const char* kLoopMessage = "Unable to copy Torvelle : the links of its nodes form a loop";

// A shader whose lights differ, so that copies that lose a value show it.
Tc_BasicShader* NewShader(float rise) {
    // The rise is set before UpdateLightDirections runs, so that the call sees the new value.
    auto* shader = new Tc_BasicShader;
    shader->light1Rise = rise;
    shader->reflectivity.SetPercent(0.3f);
    shader->UpdateLightDirections();
    return shader;
}

// Ten nodes: nine shaders and a plain texture, with producers shared by
// several consumers, two tweak links, a trigger link and the hidden inputs
// bound to the document.
struct TenNodes {
    // Borrowed pointers: the constructor hands the nodes to the document with AppendSubtree, so
    // they are usable only while that document lives.
    std::vector<Tc_BasicShader*> shaders;
    QMTexture* plain = nullptr;
    ZephNode* root = nullptr;

    explicit TenNodes(Torvelle& document) {
        // The rises run from 0.0 to 0.8, so two shaders swapped in a copy would not look alike.
        for (int i = 0; i < 9; ++i) {
            shaders.push_back(NewShader(0.1f * static_cast<float>(i)));
        }
        plain = new QMTexture(KVE_COLOR, kSourceTexture);
        // Links the named output of the producer to a flow of the consumer. The result is checked
        // for being non-negative and not for 0, because a link to a node's colour gives 0 while
        // one to a document tweak gives 100 or more.
        auto link = [&](DataFlow& holder, int consumer, HookupServer& producer, const char* name) {
            EXPECT_GE(LinkByName(holder, *shaders[consumer], producer, name), 0) << name;
        };
        // Node 0 reads 1, 2 and 3; 1 and 2 share 4; 2 and 3 share 5; 4 and 5 lead through 6 and 7
        // to 8, which reads the plain texture twice. A copy made once per path instead of once per
        // node would come to 24 nodes, not 10.
        Tc_BasicShader& r = *shaders[0];
        link(r.surfaceColor, 0, *shaders[1], "Color");
        link(r.environment, 0, *shaders[2], "Color");
        link(r.diffuseLevel, 0, *shaders[3], "Percent");
        link(shaders[1]->surfaceColor, 1, *shaders[4], "Color");
        link(shaders[2]->surfaceColor, 2, *shaders[4], "Color");  // shared
        link(shaders[2]->environment, 2, *shaders[5], "Color");
        link(shaders[3]->surfaceColor, 3, *shaders[5], "Color");  // shared
        link(shaders[4]->surfaceColor, 4, *shaders[6], "Color");
        link(shaders[5]->surfaceColor, 5, *shaders[7], "Color");
        link(shaders[6]->environment, 6, *shaders[8], "Color");
        link(shaders[7]->environment, 7, *shaders[8], "Color");  // shared
        link(shaders[8]->surfaceColor, 8, *plain, "Color");
        link(shaders[8]->surfaceBump, 8, *plain, "Bump");

        // The tweaks have to exist before the links below can find them by name.
        auto* shine = AddTweak<QM_Tweak_Percent>(document, "Shine");
        shine->SetValue(0.8f);
        auto* tint = AddTweak<QM_Tweak_Color>(document, "Tint");
        tint->SetValue(ColorRGB{200, 30, 60});
        // No node links to this tweak, so a copy must leave it behind.
        AddTweak<QM_Tweak_Float>(document, "Unused");
        link(shaders[6]->specularLevel, 6, document, "Shine");
        link(shaders[7]->surfaceColor, 7, document, "Tint");
        // This link is made while the document has no trigger bank yet; the bank that gives
        // trigger 5 its ramp follows.
        link(shaders[4]->glossiness, 4, document, "Trigger_5");

        auto bank = std::make_unique<QM_TriggerBank>();
        bank->SetTrigger(5, QM_Trigger{0, 10, 0.1f, 0.9f});
        document.SetTriggerBank(std::move(bank));

        root = Place(&r);
        // Appending the root is enough: the table takes in the nine producers by following the
        // links, shared ones once.
        EXPECT_EQ(document.AppendSubtree(root), 0);
        EXPECT_EQ(document.Nodes().Size(), 10u);
        // Binding comes after the append, when the table lists the ten nodes. It links their
        // hidden inputs to this document, and the paste test checks that the copy's point to the
        // target instead.
        for (const NodeEntry& entry : document.Nodes()) {
            entry.node->BindDocument(&document);
        }
    }

    // Column 0, row 0 is the place where a document looks for its root.
    static ZephNode* Place(ZephNode* node) {
        node->SetLayoutColumn(0);
        node->SetLayoutRow(0);
        return node;
    }
};

// What the texture cache does with a pasted subtree.
void Adopt(Torvelle& target, Torvelle& source, ZephNode* pasted) {
    // The bank is duplicated, not shared, so a later change to the source's triggers cannot reach
    // the target.
    target.SetTriggerBank(std::make_unique<QM_TriggerBank>(*source.TriggerBank()));
    target.Info() = source.Info();
    // The nodes are entered in the table before one of them is made root. A failed assertion
    // leaves this helper only, so the root is then not set and the calling test goes on.
    ASSERT_EQ(target.AppendSubtree(pasted), 0);
    target.SetRoot(pasted);
}

// Shading depends on the normal, not on the point: one sample per normal,
// facing and facing away from the light and the eye, at a frame inside the
// trigger's ramp.
std::vector<SampleRecord> Samples() {
    std::vector<SampleRecord> samples;
    const Vec3 normals[] = {
        {0, 0, 1},  {0, 1, 0},       {0.6f, 0, 0.8f}, {-0.48f, 0.6f, 0.64f}, {0.3f, -0.4f, -0.866f},
        {0, 0, -1}, {0.8f, -0.6f, 0}};
    for (const Vec3& normal : normals) {
        SampleRecord sample;
        // The normals are typed with few digits: the squared length of (0.3, -0.4, -0.866) is
        // about 0.99996, so they are brought to unit length.
        sample.normal = Normalize(normal);
        sample.point = Vec3{1, 2, 3};
        sample.frame = 6.0f;
        sample.incident = Vec3{0.0f, 0.6f, -0.8f};
        samples.push_back(sample);
    }
    return samples;
}

using TorvelleCopy = MessageGroupTest;

TEST_F(TorvelleCopy, PastedGraphOfTenNodesEvaluatesLikeTheOriginal) {
    Torvelle source;
    TenNodes graph(source);
    CopyBuffer buffer;
    EXPECT_EQ(Torvelle::CopySubtree(&buffer, graph.root, &source), 0);
    ASSERT_NE(buffer.root, nullptr);
    EXPECT_EQ(buffer.document->Tweaker().Count(), 2) << "the unused tweak is dropped";
    EXPECT_EQ(buffer.document->Tweaker().FindByName("Unused"), nullptr);

    Torvelle target;
    ZephNode* pasted = nullptr;
    // KVE_NONE asks for no conversion. The tweaks enter the target here, but the nodes wait for
    // Adopt.
    ASSERT_EQ(Torvelle::PasteSubtree(&buffer, &target, KVE_NONE, &pasted), 0);
    ASSERT_NE(pasted, nullptr);
    Adopt(target, source, pasted);
    EXPECT_EQ(target.Nodes().Size(), 10u) << "shared producers are copied once";
    EXPECT_EQ(target.FindRoot(), pasted);
    EXPECT_EQ(target.Tweaker().Count(), 2);

    auto* copy = dynamic_cast<Tc_BasicShader*>(pasted);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->incidentVector.GetLinkServer(), &target) << "bound to the new document";

    const std::vector<SampleRecord> samples = Samples();
    std::vector<ColorRGB> seen;
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        // EvaluateColor takes a pointer to a record it could write to, so both graphs start from
        // their own copy.
        SampleRecord a = samples[i];
        SampleRecord b = samples[i];
        const ColorRGB expected = graph.root->EvaluateColor(&a);
        const ColorRGB got = pasted->EvaluateColor(&b);
        EXPECT_FLOAT_EQ(got.red, expected.red);
        EXPECT_FLOAT_EQ(got.green, expected.green);
        EXPECT_FLOAT_EQ(got.blue, expected.blue);
        // Collects the distinct colours. Without a minimum number of them, a graph that gave one
        // colour everywhere would pass the comparison too.
        if (std::find(seen.begin(), seen.end(), expected) == seen.end()) {
            seen.push_back(expected);
        }
    }
    EXPECT_GE(seen.size(), 4u) << "the samples tell the graph's colours apart";

    ExpectNone();

    // The copies read their own document's tweaks and bank.
    auto* sourceTint = TweakAs<QM_Tweak_Color>(source.Tweaker().FindByName("Tint"));
    // Both the tweak and the trigger of the source change, the ramp by swapping its ends. One
    // sample on which the graphs now differ proves the copy independent, since some normals may
    // give equal colours either way.
    sourceTint->SetValue(ColorRGB{0, 0, 0});
    source.TriggerBank()->SetTrigger(5, QM_Trigger{0, 10, 0.9f, 0.1f});
    for (const SampleRecord& sample : samples) {
        SampleRecord a = sample;
        SampleRecord b = sample;
        const ColorRGB changed = graph.root->EvaluateColor(&a);
        if (changed != pasted->EvaluateColor(&b)) {
            return;
        }
    }
    ADD_FAILURE() << "the copy follows the source's tweak or bank";
}

TEST_F(TorvelleCopy, CopyingAgainReplacesTheBufferedSubtree) {
    Torvelle source;
    TenNodes graph(source);
    CopyBuffer buffer;
    ASSERT_EQ(Torvelle::CopySubtree(&buffer, graph.root, &source), 0);
    ZephNode* first = buffer.root;
    ASSERT_EQ(Torvelle::CopySubtree(&buffer, graph.shaders[5], &source), 0);
    EXPECT_NE(buffer.root, first);
    // Node 5 reads 7, 8 and the plain texture. Tint is linked at 7, while Shine hangs on 6 and the
    // trigger on 4, outside this subtree.
    EXPECT_EQ(buffer.document->Tweaker().Count(), 1) << "only Tint is read below node 5";
    // A null node or document is answered with 1, not with kStatusFatal.
    EXPECT_EQ(Torvelle::CopySubtree(&buffer, nullptr, &source), 1);
    EXPECT_EQ(Torvelle::CopySubtree(&buffer, graph.root, nullptr), 1);
}

// The flag is 0 when nothing is requested, when the types agree, and when colour is asked of a
// shaded root, which evaluates to a colour already. The other pairs need a conversion and give 1.
TEST_F(TorvelleCopy, ConversionFlag) {
    struct Case {
        int32_t requested;
        int32_t rootType;
        int32_t flag;
    } cases[] = {
        {KVE_NONE, KVE_SHADED, 0},   {KVE_COLOR, KVE_SHADED, 0}, {KVE_PERCENT, KVE_SHADED, 1},
        {KVE_BUMP, KVE_SHADED, 1},   {KVE_COLOR, KVE_COLOR, 0},  {KVE_PERCENT, KVE_COLOR, 1},
        {KVE_COLOR, KVE_PERCENT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " of " + std::to_string(c.rootType));
        EXPECT_EQ(Torvelle::ConversionFlag(c.requested, c.rootType), c.flag);
    }
}

TEST_F(TorvelleCopy, PasteConvertsThroughEachNodesClone) {
    Torvelle source;
    auto* shader = new Tc_BasicShader;
    auto* plain = new QMTexture(KVE_COLOR, kSourceTexture);
    ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(shader), 1, 0));
    ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(plain), 2, 1));
    // The two nodes are not linked, so each is copied as a subtree of its own.
    CopyBuffer shaded;
    CopyBuffer colored;
    ASSERT_EQ(Torvelle::CopySubtree(&shaded, shader, &source), 0);
    ASSERT_EQ(Torvelle::CopySubtree(&colored, plain, &source), 0);

    // A shaded root asked for colour is pasted as it is.
    Torvelle target;
    ZephNode* pasted = nullptr;
    ASSERT_EQ(Torvelle::PasteSubtree(&shaded, &target, KVE_COLOR, &pasted), 0);
    ASSERT_NE(dynamic_cast<Tc_BasicShader*>(pasted), nullptr);
    EXPECT_EQ(target.AppendSubtree(pasted), 0);

    // Asked for percent it is converted, and a shader has no percent copy.
    EXPECT_EQ(Torvelle::PasteSubtree(&shaded, &target, KVE_PERCENT, &pasted), kStatusFatal);
    EXPECT_EQ(pasted, nullptr);

    // A plain texture converts to the requested type.
    ASSERT_EQ(Torvelle::PasteSubtree(&colored, &target, KVE_PERCENT, &pasted), 0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Type(), KVE_PERCENT);
    EXPECT_EQ(target.AppendSubtree(pasted), 0);
    EXPECT_EQ(Torvelle::PasteSubtree(nullptr, &target, 0, &pasted), 1);
}

TEST_F(TorvelleCopy, PastedTweakOfAnotherKindGetsANewName) {
    Torvelle source;
    auto* shader = new Tc_BasicShader;
    ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(shader), 1, 0));
    auto* size = AddTweak<QM_Tweak_Float>(source, "Size");
    size->SetValue(1.25f);
    // Tweak links have ids from 100 up; the pasted link must later carry the id of the renamed
    // tweak.
    ASSERT_GE(LinkByName(shader->refraction, *shader, source, "Size"), 100);
    CopyBuffer buffer;
    ASSERT_EQ(Torvelle::CopySubtree(&buffer, shader, &source), 0);

    Torvelle target;
    // Same name but another kind, so the pasted float tweak cannot merge with it. The target's
    // tweak keeps index 0 and its name, and the newcomer is appended as Size_1.
    AddTweak<QM_Tweak_Int>(target, "Size");
    ZephNode* pasted = nullptr;
    ASSERT_EQ(Torvelle::PasteSubtree(&buffer, &target, KVE_NONE, &pasted), 0);
    ASSERT_EQ(target.AppendSubtree(pasted), 0);
    ASSERT_EQ(target.Tweaker().Count(), 2);
    EXPECT_EQ(target.Tweaker().AtIndex(0)->Kind(), kValueInteger);
    EXPECT_STREQ(target.Tweaker().AtIndex(0)->Name(), "Size");
    EXPECT_STREQ(target.Tweaker().AtIndex(1)->Name(), "Size_1");
    auto* copy = static_cast<Tc_BasicShader*>(pasted);
    EXPECT_EQ(copy->refraction.GetLinkId(), target.Tweaker().AtIndex(1)->Id());
    // Plain equality will do, as 1.25 has an exact float form and is copied, not computed.
    EXPECT_EQ(copy->refraction.GetFloat(), 1.25f);
}

// A texture whose copy records an error, to see that a failed copy leaves
// nothing behind.
class ComplainingCopy : public QMTexture {
  public:
    // Number of living instances; a copy that is made and then forgotten shows as a surplus.
    static inline int alive = 0;
    ComplainingCopy() : QMTexture(KVE_COLOR, kSourceTexture) { ++alive; }
    ~ComplainingCopy() override { --alive; }
    // Registers the copy in the map before posting the error, so the caller can find the
    // half-finished result and delete it.
    int32_t Clone(NodeMap* map, int32_t, int32_t flag, int32_t) override {
        auto* copy = new ComplainingCopy;
        map->Add(flag, this, copy);
        return PostMessage(kCodeRead, "copy went wrong");
    }
};

TEST_F(TorvelleCopy, CopyThatRecordsAnErrorKeepsNothing) {
    Torvelle source;
    auto* root = new Tc_BasicShader;
    auto* bad = new ComplainingCopy;
    ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(root), 1, 0));
    ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(bad), 2, 1));
    ASSERT_EQ(LinkByName(root->surfaceColor, *root, *bad, "Color"), 0);
    // The source's own node is counted here, so an equal number afterwards means that the copy was
    // freed.
    const int before = ComplainingCopy::alive;
    CopyBuffer buffer;
    EXPECT_EQ(Torvelle::CopySubtree(&buffer, root, &source), kStatusFatal);
    EXPECT_EQ(buffer.root, nullptr);
    EXPECT_EQ(ComplainingCopy::alive, before);
    EXPECT_EQ(root->surfaceColor.GetLinkServer(), bad) << "the source is unchanged";
}

// Links that come back round: a node to itself, two nodes to each other,
// and a loop of four below a root.
struct Loop {
    const char* what;
    int size;     // nodes on the loop
    bool behind;  // reached through a root that is not on it
};

class TorvelleLoop : public MessageGroupTest, public ::testing::WithParamInterface<Loop> {};

TEST_P(TorvelleLoop, CopyAndPasteReportItAndChangeNothing) {
    const Loop loop = GetParam();
    Torvelle source;
    std::vector<Tc_BasicShader*> ring;
    for (int i = 0; i < loop.size; ++i) {
        ring.push_back(new Tc_BasicShader);
        ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(ring.back()), i + 1, i));
    }
    for (int i = 0; i < loop.size; ++i) {
        // The remainder closes the ring: with size 1 node 0 links to itself, with size 4 node 3
        // links back to node 0.
        Tc_BasicShader& next = *ring[static_cast<size_t>((i + 1) % loop.size)];
        ASSERT_EQ(LinkByName(ring[static_cast<size_t>(i)]->surfaceColor, *ring[i], next, "Color"),
                  0);
    }
    Tc_BasicShader* root = ring[0];
    if (loop.behind) {
        // This root uses its environment input to enter the ring, so the walk meets the loop only
        // below its starting node.
        root = new Tc_BasicShader;
        ASSERT_TRUE(source.AdoptNode(std::unique_ptr<ZephNode>(root), 99, 99));
        ASSERT_EQ(LinkByName(root->environment, *root, *ring[0], "Color"), 0);
    }
    const size_t nodes = source.Nodes().Size();

    CopyBuffer buffer;
    EXPECT_EQ(Torvelle::CopySubtree(&buffer, root, &source), kStatusFatal);
    EXPECT_EQ(buffer.root, nullptr);
    ExpectOnly(kLoopMessage);
    EXPECT_EQ(source.Nodes().Size(), nodes);
    for (int i = 0; i < loop.size; ++i) {
        EXPECT_EQ(ring[static_cast<size_t>(i)]->surfaceColor.GetLinkServer(),
                  ring[static_cast<size_t>((i + 1) % loop.size)]);
    }

    // The node's own clone stops too, leaving what it made to the caller.
    NodeMap map;
    // Clone called directly has no one to tidy up after it. The map merely lists what was made, so
    // the test deletes the copies.
    EXPECT_EQ(root->Clone(&map, KVE_NONE, 0, 0), kStatusFatal);
    for (const NodePair& pair : map.Pairs(NodeMap::kSameKind)) {
        delete pair.newObject;
    }

    // Walks over the loop end, and so does evaluation.
    EXPECT_EQ(source.AppendSubtree(root), 0);
    EXPECT_EQ(source.Nodes().Size(), nodes);
    SampleRecord sample;
    sample.normal = Vec3{0, 0, 1};
    const ColorRGB color = root->EvaluateColor(&sample);
    EXPECT_TRUE(std::isfinite(color.red));

    // A buffer holding such a graph cannot be pasted either.
    RemoveMessages(group_, 0);
    // CopySubtree refuses a loop, so the buffer is filled by hand with the source's own nodes.
    buffer.document = std::make_unique<Torvelle>();
    buffer.root = root;
    Torvelle target;
    ZephNode* pasted = nullptr;
    EXPECT_EQ(Torvelle::PasteSubtree(&buffer, &target, KVE_NONE, &pasted), kStatusFatal);
    EXPECT_EQ(pasted, nullptr);
    buffer.root = nullptr;  // the source owns these nodes
    ExpectOnly(kLoopMessage);

    // Deleting has to end on a loop as well and remove each node once, leaving the table empty.
    source.DeleteSubtree(root, nullptr);
    EXPECT_TRUE(source.Nodes().Empty());
}

// The cases are named by index because test names may hold only letters, digits and underscores,
// and "four behind a root" has spaces.
INSTANTIATE_TEST_SUITE_P(Loops, TorvelleLoop,
                         ::testing::Values(Loop{"self", 1, false}, Loop{"pair", 2, false},
                                           Loop{"four behind a root", 4, true}),
                         [](const auto& param) { return std::to_string(param.index); });

}  // namespace
