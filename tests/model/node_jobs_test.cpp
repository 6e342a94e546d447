/*
 * Checks the jobs that walk a node's schema rows: describing the controls, copying them to another
 * node and listing the nodes linked to them. ThreeControlNode gives each job one linkable row and
 * two plain ones, reached by index through Holder or PlainValue. Each test ends with a bare
 * QMTexture, which has no schema, and pins the answer for it: false, 1 or a null list.
 */
#include "model/node_jobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link_test_node.h"
#include "model/control_description.h"
#include "model/dataflow.h"
#include "model/node_map.h"
#include "model/node_schema.h"
#include "model/qm_texture.h"

namespace {

// A node of three controls: a linkable colour, a plain text and a plain
// percent with a range of its own.
class ThreeControlNode : public QMTexture {
  public:
    ThreeControlNode() : QMTexture(KVE_COLOR, kSourceTexture) {}

    static constexpr ControlSpec kControls[3] = {
        {"Tint", kValueColor, true, {0.0f, {1, 2, 3}}, 0.0f, 0.0f, 4},
        {"Label", kValueString, false, {}},
        {"Share", kValuePercent, false, {0.5f, {}}, 0.0f, 2.0f, -1, true, 32},
    };
    static constexpr NodeSchema kSchema = {"Three", kTextureOutputs, kControls};

    const NodeSchema* Schema() const override { return &kSchema; }
    DataFlow* Holder(int32_t index) override { return index == 0 ? &tint : nullptr; }
    // The casts are needed because std::string* and float* have no common type for the conditional
    // operator. Index 0 gives null here, since Tint is reached through Holder.
    void* PlainValue(int32_t index) override {
        return index == 1   ? static_cast<void*>(&label)
               : index == 2 ? static_cast<void*>(&share)
                            : nullptr;
    }

    DFcolor tint{ColorRGB{1, 2, 3}};
    std::string label;
    float share = 0.5f;
};

TEST(NodeJobs, DescriptionCarriesEveryRowWithItsStorageAsHandle) {
    ThreeControlNode node;
    ControlDescription description("Three", &node, &node);
    ASSERT_TRUE(DescribeSchemaControls(node, &description));
    ASSERT_EQ(description.EntryCount(), 3);
    const ControlDescriptionEntry& tint = *description.Entry(0);
    EXPECT_EQ(tint.name, "Tint");
    EXPECT_EQ(tint.kind, kValueColor);
    EXPECT_TRUE(tint.linkable);
    EXPECT_EQ(tint.layoutId, 4);
    // For the linkable row the handle is the DFcolor holder itself, not the colour in it; the
    // plain rows below hand out the address of their value.
    EXPECT_EQ(tint.handle, static_cast<void*>(&node.tint));
    const ControlDescriptionEntry& label = *description.Entry(1);
    EXPECT_FALSE(label.linkable);
    EXPECT_EQ(label.handle, static_cast<void*>(&node.label));
    const ControlDescriptionEntry& share = *description.Entry(2);
    EXPECT_EQ(share.handle, static_cast<void*>(&node.share));
    EXPECT_TRUE(share.descriptionFlag);
    EXPECT_EQ(share.flags, 32u);
    EXPECT_FLOAT_EQ(share.maximum, 2.0f);

    QMTexture plain(KVE_COLOR, kSourceTexture);
    EXPECT_FALSE(DescribeSchemaControls(plain, &description));
}

TEST(NodeJobs, CopyTakesEachRowFromANodeOfTheSameSchemaOnly) {
    ThreeControlNode from;
    from.tint.SetColor(ColorRGB{9, 8, 7});
    from.label = "copied";
    from.share = 0.25f;
    ThreeControlNode to;
    NodeMap map;
    for (int32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(CopySchemaControl(to, from, index, &map, NodeMap::kSameKind), 0) << index;
    }
    EXPECT_EQ(to.tint.GetColor(), (ColorRGB{9, 8, 7}));
    EXPECT_EQ(to.label, "copied");
    EXPECT_FLOAT_EQ(to.share, 0.25f);

    // Index 3 is one past the last row: the copy reports 1 where a valid row gives 0.
    EXPECT_EQ(CopySchemaControl(to, from, 3, &map, NodeMap::kSameKind), 1);
    QMTexture plain(KVE_COLOR, kSourceTexture);
    EXPECT_EQ(CopySchemaControl(to, plain, 1, &map, NodeMap::kSameKind), 1);
    EXPECT_EQ(to.label, "copied");
}

TEST(NodeJobs, InputsListOneProducerPerLinkedRow) {
    ThreeControlNode node;
    // The returned list belongs to the caller. A schema without links gives an empty list, which
    // differs from the null given for a node without a schema.
    std::unique_ptr<NodeList> none(ListSchemaInputNodes(node));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);

    quintrel_test::LinkTestNode producer;
    producer.OfferEverywhere({{0, "Color"}});
    ASSERT_EQ(node.tint.Link(&producer, 0, node.LinkContext()), 0);
    std::unique_ptr<NodeList> linked(ListSchemaInputNodes(node));
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(linked->Count(), 1);
    // The list holds HookupServer pointers, so the producer is converted to that base before the
    // addresses are compared.
    EXPECT_EQ(*linked->Current(), static_cast<HookupServer*>(&producer));

    QMTexture plain(KVE_COLOR, kSourceTexture);
    EXPECT_EQ(ListSchemaInputNodes(plain), nullptr);
}

}  // namespace
