/*
 * Checks the text lines that carry one control's value, at two levels. First a value goes straight
 * through WritePlainControl and ReadPlainControl with its kind and a pointer to its storage; then
 * ReadControlLine and WriteControlLine are given a node and a row index, and the node's schema
 * supplies the name and kind while the node supplies the storage. The storage pointer is untyped,
 * so the kind must always agree with the type behind it.
 */
#include "model/control_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>

#include "model/dataflow.h"
#include "model/node_schema.h"
#include "model/node_table.h"
#include "model/qm_texture.h"

namespace {

using PlainValue = std::variant<int32_t, float, bool, ColorRGB, std::string>;

// Gives the address of the alternative now held, not of the variant. The kind passed beside it
// must match that alternative, and writing through the pointer cannot switch the variant to
// another type, so a Case's empty must hold the same type as its value.
void* Storage(PlainValue& value) {
    return std::visit([](auto& held) -> void* { return &held; }, value);
}

// Every plain kind goes through the line form of its kind and back: a
// kind sent to another kind's form (a bump written as a fraction, a
// sampling as a number) shows in the text.
TEST(ControlText, EachPlainKindWritesItsOwnLineFormAndReadsItBack) {
    struct Case {
        int32_t kind;
        PlainValue value;
        PlainValue empty;
        const char* line;
    };
    const Case cases[] = {
        {kValueInteger, int32_t{-7}, int32_t{0}, "            Name                 : -7\n"},
        {kValueFloat, 2.5f, 0.0f, "            Name                 : 2.5\n"},
        {kValueBump, 12.0f, 0.0f, "            Name                 : 12\n"},
        {kValuePercent, 0.25f, 0.0f, "            Name                 : 0.25\n"},
        {kValueBoolean, true, false, "            Name                 : TRUE\n"},
        {kValueColor, ColorRGB{1, 2, 3}, ColorRGB{},
         "            Name                 : 1, 2, 3\n"},
        {kValueString, std::string("some words"), std::string(),
         "            Name                 : some words\n"},
        {kValueSampling, int32_t{1}, int32_t{0}, "            Name                 : RECENTER\n"},
        {kValueMapping, int32_t{2}, int32_t{0},
         "            Name                 : SPHERICAL_2D\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PlainValue written = c.value;
        std::ostringstream stream;
        EXPECT_EQ(WritePlainControl(stream, "Name", c.kind, Storage(written)), 0);
        EXPECT_EQ(stream.str(), c.line);
        PlainValue read = c.empty;
        std::string line = stream.str();
        // The writer ends the line with a newline, but the reader is handed the bare line.
        line.pop_back();
        EXPECT_EQ(ReadPlainControl(line.c_str(), "Name", c.kind, Storage(read)), 0);
        EXPECT_EQ(read, c.value);
    }
}

// A node of two controls, a linkable percent and a plain whole number.
class TwoControlNode : public QMTexture {
  public:
    TwoControlNode() : QMTexture(KVE_COLOR, kSourceTexture) {}

    static constexpr ControlSpec kControls[2] = {
        {"Level", kValuePercent, true, {0.5f, {}}},
        {"Count", kValueInteger, false, {}},
    };
    static constexpr NodeSchema kSchema = {"Two", kTextureOutputs, kControls};

    const NodeSchema* Schema() const override { return &kSchema; }
    // Row 0 is linkable and answers here; row 1 is plain and answers through PlainValue. Any other
    // index gets null from both.
    DataFlow* Holder(int32_t index) override { return index == 0 ? &level : nullptr; }
    void* PlainValue(int32_t index) override { return index == 1 ? &count : nullptr; }

    DFpercent level{0.5f};
    int32_t count = 0;
};

TEST(ControlText, ALineReachesTheHolderOrPlainValueItsSchemaRowNames) {
    TwoControlNode node;
    NodeTable table;
    EXPECT_EQ(ReadControlLine("Level : 0.75", node, 0, &table), 0);
    EXPECT_EQ(ReadControlLine("Count : 12", node, 1, &table), 0);
    EXPECT_FLOAT_EQ(node.level.GetPercent(), 0.75f);
    EXPECT_EQ(node.count, 12);

    std::ostringstream stream;
    // Runs one index past each end: -1 and 2 return 0 as well but add no text, so just the two
    // rows appear.
    for (int32_t index = -1; index <= 2; ++index) {
        EXPECT_EQ(WriteControlLine(stream, node, index, &table), 0);
    }
    EXPECT_EQ(stream.str(),
              "            Level                : 0.75\n"
              "            Count                : 12\n");
    // Outside the schema, and on a node without one, nothing is read.
    EXPECT_EQ(ReadControlLine("Count : 99", node, 2, &table), 0);
    QMTexture plain(KVE_COLOR, kSourceTexture);
    EXPECT_EQ(ReadControlLine("Count : 99", plain, 0, &table), 0);
    EXPECT_EQ(node.count, 12);
}

}  // namespace
