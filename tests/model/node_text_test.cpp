// The node's own lines in texture files: the layout line and the texture
// base's transform block.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>
#include <string>

#include "fileformat/message_list.h"
#include "model/qm_texture.h"
#include "model/zeph_node.h"
#include "tests/support/comma_locale.h"
#include "tests/support/vec3_near.h"

namespace {

// MessageList::Shared() outlives a single test, so the fixture compares counts with the one taken
// at SetUp instead of expecting an empty list. BeginGroup gives the number that Read is expected
// to return when a block had problems.
class NodeTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        group_ = BeginGroup();
        held_ = MessageList::Shared()->HeldCount();
    }
    // An unsigned difference: it is meaningful while no more messages have been removed than were
    // added since SetUp. The failing tests remove their group's messages instead of reading this
    // count.
    uint64_t NewMessages() const { return MessageList::Shared()->HeldCount() - held_; }

    uint32_t group_ = 0;
    uint64_t held_ = 0;
};

// A layout line may hold too few numbers without being an error: the position then stays at -1, -1
// and the version reads as 100. A different line or an empty stream is reported, and the same
// values are left behind.
TEST_F(NodeTextTest, LayoutLineForms) {
    struct Case {
        const char* what;
        const char* text;
        int32_t column;
        int32_t row;
        int32_t version;
        bool reported;
    };
    const Case cases[] = {
        {"three numbers", "        ZephData: 2, 3, 200\n", 2, 3, 200, false},
        {"two numbers read as the oldest format", "        ZephData: 0, 0\n", 0, 0, 100, false},
        {"one number places nothing", "        ZephData: 5\n", -1, -1, 100, false},
        {"no numbers", "ZephData:\n", -1, -1, 100, false},
        {"tight commas", "ZephData: 4,5,250\n", 4, 5, 250, false},
        {"another line", "        Transform: 1, 2, 3\n", -1, -1, 100, true},
        {"end of stream", "", -1, -1, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZephNode node(KVE_COLOR, kSourceTexture);
        std::istringstream in(c.text);
        // Counted per case, so a form that is accepted must add no message of its own, whatever
        // the earlier rows did.
        const uint64_t before = MessageList::Shared()->HeldCount();
        const int32_t status = node.Read(in, nullptr);
        EXPECT_EQ(node.LayoutColumn(), c.column);
        EXPECT_EQ(node.LayoutRow(), c.row);
        EXPECT_EQ(node.LayoutValueB(), c.version);
        EXPECT_EQ(node.LayoutValueA(), 250);  // what it writes stays
        if (c.reported) {
            EXPECT_EQ(status, static_cast<int32_t>(group_));
            const std::vector<MessageRecord> records = SelectGroup(group_);
            // The two newest records are examined from the end, because the group may hold more.
            // The size check comes first since size() - 2 would wrap around on a shorter vector.
            ASSERT_GE(records.size(), 2u);
            EXPECT_EQ(records[records.size() - 2].detail, "Starting Read: ZephData:");
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The text found in the stream follows the prefix and differs between the cases.
            EXPECT_EQ(records.back().detail.rfind("Expecting: \"ZephData:\", Found: \"", 0), 0u);
            // The rows share one group, so its messages are dropped before the next row looks at
            // the newest two.
            RemoveMessages(group_, 0);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(MessageList::Shared()->HeldCount(), before);
        }
    }
}

TEST_F(NodeTextTest, LayoutLineIsWrittenWithValueA) {
    ZephNode node(KVE_COLOR, kSourceTexture);
    node.SetLayoutColumn(1);
    // The unplaced value -1 has no special form in the file and is written as a plain number.
    node.SetLayoutRow(-1);
    node.SetLayoutValueB(200);  // what was read does not decide what is written
    std::ostringstream out;
    EXPECT_EQ(node.Write(out, nullptr), 0);
    EXPECT_EQ(out.str(), "        ZephData: 1, -1, 250\n");
    EXPECT_EQ(NewMessages(), 0u);
}

// Scale, rotation about z and translation in order are the documentation's
// example (doc_examples_test); these rows show the turn unit and the order of
// the rotation axes, and that the inverse is kept with the forward matrix.
TEST_F(NodeTextTest, TransformFromTranslationRotationScaling) {
    struct Case {
        const char* what;
        const char* block;
        Vec3 in;
        Vec3 out;
    };
    // Rotation counts in turns, so 0.25 is 90 degrees. In the second row the turn about x takes
    // (0, 1, 0) to (0, 0, 1), and the turn about y takes that to (1, 0, 0). In the opposite order
    // the turn about y would leave the point alone and the result would be (0, 0, 1).
    const Case cases[] = {
        {"quarter turn about x",
         "            Translation          : 0, 0, 0\n"
         "            Rotation             : 0.25, 0, 0\n"
         "            Scaling              : 1, 1, 1\n",
         {0, 1, 0},
         {0, 0, 1}},
        {"rotation about x before rotation about y",
         "            Translation          : 0, 0, 0\n"
         "            Rotation             : 0.25, 0.25, 0\n"
         "            Scaling              : 1, 1, 1\n",
         {0, 1, 0},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMTexture node(KVE_COLOR, kSourceTexture);
        const uint32_t before = node.GetTransform().stamp;
        // The layout line has to come first: the texture reads it before its own transform block.
        std::istringstream in(std::string("        ZephData: 0, 0, 250\n        Transform:\n") +
                              c.block);
        EXPECT_EQ(node.Read(in, nullptr), 0);
        EXPECT_NE(node.GetTransform().stamp, before);
        ExpectNear(node.GetTransform().Apply(c.in), c.out);
        ExpectNear(node.GetTransform().ApplyInverse(c.out), c.in);
        EXPECT_EQ(NewMessages(), 0u);
    }
}

TEST_F(NodeTextTest, TransformBlockRoundTrip) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    Transform t;
    QMTexture::ApplyScale(&t, 2, 0.5f, 1);
    // The slanted axis and odd angle fill the upper matrix part with fractions that have no short
    // decimal form, so the printed digits matter.
    QMTexture::ApplyRotation(&t, {1, 1, 0}, 0.7f);
    QMTexture::ApplyTranslation(&t, 1.25f, -3, 1e-4f);
    node.SetTransform(t);
    node.SetLayoutColumn(0);
    node.SetLayoutRow(0);

    std::ostringstream first;
    ASSERT_EQ(node.Write(first, nullptr), 0);
    const std::string text = first.str();
    // Writing uses the matrix row form, never the Translation, Rotation and Scaling form that
    // reading also accepts.
    EXPECT_EQ(text.rfind("        ZephData: 0, 0, 250\n        Transform:\n            Trans_0", 0),
              0u);

    QMTexture copy(KVE_COLOR, kSourceTexture);
    std::istringstream in(text);
    ASSERT_EQ(copy.Read(in, nullptr), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(copy.GetTransform().forward[i], t.forward[i], 1e-6) << i;
        EXPECT_NEAR(copy.GetTransform().inverse[i], t.inverse[i], 1e-5) << i;
    }
    std::ostringstream second;
    ASSERT_EQ(copy.Write(second, nullptr), 0);
    // Reading back may lose a little precision, but the loss must not show in the text: saving a
    // file a second time gives the same bytes.
    EXPECT_EQ(second.str(), text);
    EXPECT_EQ(NewMessages(), 0u);
}

TEST_F(NodeTextTest, TransformRowsUnderACommaLocale) {
    // A host that set a comma decimal separator must not change the file.
    CommaLocale comma(LC_NUMERIC);
    if (!comma.Installed()) {
        GTEST_SKIP() << "no comma locale installed";
    }
    QMTexture node(KVE_COLOR, kSourceTexture);
    std::istringstream in(
        "ZephData: 0, 0, 250\nTransform:\n"
        "Trans_0 : 1, 0, 0, 0.5\nTrans_1 : 0, 1, 0, 0\nTrans_2 : 0, 0, 1, 0\n");
    const int32_t status = node.Read(in, nullptr);
    std::ostringstream out;
    node.Write(out, nullptr);
    // Both directions have run under the comma locale by now. It is put back before the checks, so
    // they run under the normal one.
    comma.Restore();
    EXPECT_EQ(status, 0);
    // Element 3 ends the first matrix row and is the x translation. A parser that followed the
    // locale would stop at the point in 0.5 and yield 0.
    EXPECT_FLOAT_EQ(node.GetTransform().forward[3], 0.5f);
    EXPECT_NE(out.str().find("Trans_0              : 1, 0, 0, 0.5\n"), std::string::npos);
}

// The messages and the rows kept are the documentation's example
// (doc_examples_test, transform_bad_row.txt); here, where the reading stops.
TEST_F(NodeTextTest, BadTransformRowEndsReadingAtTheBlocksEnd) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    std::istringstream in(
        "ZephData: 0, 0, 250\nTransform:\n"
        "Trans_0 : 1, 0, 0, 2\nTrans_1 : bad\nTrans_2 : 0, 0, 1, 3\nnext line\n");
    // The bad row is the middle one, so the last row must still be consumed although the block has
    // already failed.
    EXPECT_EQ(node.Read(in, nullptr), static_cast<int32_t>(group_));
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "next line");  // exactly the block's lines were consumed
    RemoveMessages(group_, 0);
}

}  // namespace
