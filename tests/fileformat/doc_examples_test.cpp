// The example lines of docs/texture-files.md, read (and where the page shows
// a written form, written back) with the real readers and writers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fileformat/line_reader.h"
#include "fileformat/value_text.h"
#include "model/dataflow.h"
#include "model/link_text.h"
#include "model/node_table.h"
#include "model/qm_texture.h"
#include "tests/support/message_fixture.h"
#include "tests/support/vec3_near.h"

namespace {

// The data directory comes from the build as a string macro, and name is a bare file name inside
// doc_examples.
std::string ExamplePath(const char* name) {
    return std::string(QUINTREL_TEST_DATA_DIR) + "/fileformat/doc_examples/" + name;
}

// Returns the file byte for byte: binary mode keeps line ends as they are, since the tests compare
// written text with it exactly. A file that can't be opened fails the test but still returns, with
// empty text.
std::string FileText(const char* name) {
    std::ifstream in(ExamplePath(name), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits the file with ReadLine, the readers' own line function, so the examples pass through the
// same line handling as a texture file. The buffer is reused for each line, hence the copy into a
// string. If the file can't be opened the result is empty, and the callers' size checks stop the
// test.
std::vector<std::string> FileLines(const char* name) {
    std::ifstream in(ExamplePath(name), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    std::vector<std::string> lines;
    char buffer[kLineBufferSize];
    while (ReadLine(in, buffer)) {
        lines.emplace_back(buffer);
    }
    return lines;
}

// One control of each form used on the page, each starting from a value that
// no example line gives, so that "nothing stored" shows.
struct Controls {
    int32_t octaves = -1;
    float scale = -1.0f;
    float blend = -1.0f;
    // Three different channels, so that a colour read only in part shows which ones were stored:
    // red and green read, blue not, leaves 3 in the last place.
    ColorRGB baseColor{1.0f, 2.0f, 3.0f};
    bool invert = true;
    int32_t sampling = -1;
    int32_t mapping = -1;
    std::string label = "unset";
    int32_t endMode = -1;
    // Both flags are the reverse of the true, false that the B-Spline-P example stores, so a
    // reader that left them alone would be noticed.
    SplinePointText point{9.0f, 9.0f, false, true};
    Vec3 translation{9.0f, 9.0f, 9.0f};
    float row[4] = {9.0f, 9.0f, 9.0f, 9.0f};

    // Reads line as the control called name.
    int32_t Read(const std::string& name, const char* line) {
        const char* n = name.c_str();
        // The names are matched exactly, and each reader's status goes back unchanged: 0 for a
        // good line, the message group for a bad one.
        if (name == "Octaves")
            return ReadWholeNumber(line, n, &octaves);
        if (name == "Scale")
            return ReadDecimal(line, n, &scale);
        if (name == "Blend")
            return ReadFraction(line, n, &blend);
        if (name == "Base_Color")
            return ReadColor(line, n, &baseColor);
        if (name == "Invert")
            return ReadTruth(line, n, &invert);
        if (name == "Sampling")
            return ReadSampling(line, n, &sampling);
        if (name == "Mapping")
            return ReadMapping(line, n, &mapping);
        if (name == "Label")
            return ReadText(line, n, &label);
        if (name == "B-Spline")
            return ReadEndMode(line, n, &endMode);
        if (name == "B-Spline-P")
            return ReadSplinePoint(line, n, &point);
        if (name == "Translation")
            return ReadVector(line, n, &translation);
        if (name == "Trans_0")
            return ReadFourNumbers(line, n, row);
        // Reached only when a test's own table names an unknown control. The failure does not end
        // the test, and -1 also fails the caller's check for 0.
        ADD_FAILURE() << "no reader for " << name;
        return -1;
    }
};

using DocExamplesTest = MessageGroupTest;

// The page's fenced blocks and the example files are the same texts, so an
// example edited on one side only fails here.
TEST(DocExamplesPageTest, EveryFencedBlockIsAnExampleFile) {
    // The page is found two levels above the data directory. The macro must not end in a slash,
    // because parent_path() would then strip just the slash and the path would stop one level
    // short.
    const std::filesystem::path data(QUINTREL_TEST_DATA_DIR);
    std::ifstream page(data.parent_path().parent_path() / "docs" / "texture-files.md");
    ASSERT_TRUE(page.is_open());
    std::vector<std::string> blocks;
    std::string line;
    // Points at the block being filled, or is null between blocks. The pointer into the vector
    // stays valid because a block is added only while none is open, so the vector can't grow under
    // it.
    std::string* open = nullptr;
    while (std::getline(page, line)) {
        // Tests for a line that starts with the fence, so an opening fence may carry a language
        // word after it. An indented fence does not count and would be taken as text.
        if (line.rfind("```", 0) == 0) {
            open = open == nullptr ? &blocks.emplace_back() : nullptr;
        } else if (open != nullptr) {
            // getline drops the line end, so it is put back. An example file must therefore end in
            // a newline to equal its block.
            open->append(line).push_back('\n');
        }
    }
    ASSERT_EQ(open, nullptr) << "unclosed block";

    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(data / "fileformat" / "doc_examples")) {
        files.push_back(FileText(entry.path().filename().c_str()));
    }
    // The whole-file example is read by the document's own tests.
    std::ifstream whole(data / "document" / "doc_whole_file.tdf", std::ios::binary);
    ASSERT_TRUE(whole.is_open());
    std::ostringstream text;
    text << whole.rdbuf();
    files.push_back(text.str());
    // The directory is listed in no particular order and need not follow the page, so both sides
    // are sorted. Duplicates still count: a block shown twice on the page needs two files with
    // that text.
    std::sort(blocks.begin(), blocks.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(blocks, files);
}

TEST_F(DocExamplesTest, ValueLinesStoreTheirValuesAndWriteBackTheSameText) {
    // The names stand in the order of the lines in value_lines.txt, and the loop pairs them by
    // index. A line added to that file needs its name at the same place here.
    const std::vector<std::string> names = {"Octaves",  "Scale",     "Blend",   "Base_Color",
                                            "Invert",   "Sampling",  "Mapping", "Label",
                                            "B-Spline", "B-Spline-P"};
    const std::vector<std::string> lines = FileLines("value_lines.txt");
    ASSERT_EQ(lines.size(), names.size());
    // One set of controls serves all the lines, since each line fills a different member. The
    // values are checked after the loop and then written out again from the same object.
    Controls c;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(c.Read(names[i], lines[i].c_str()), 0);
    }
    EXPECT_EQ(c.octaves, 6);
    EXPECT_EQ(c.scale, 2.5f);
    EXPECT_EQ(c.blend, 0.25f);
    EXPECT_EQ(c.baseColor, (ColorRGB{255.0f, 128.0f, 0.0f}));
    EXPECT_FALSE(c.invert);
    EXPECT_EQ(c.sampling, 1);
    EXPECT_EQ(c.mapping, 4);
    EXPECT_EQ(c.label, "Brushed steel, second coat");
    EXPECT_EQ(c.endMode, 2);
    EXPECT_EQ(c.point, (SplinePointText{0.25f, 0.75f, true, false}));
    ExpectNone();

    // The writers run in the order of the file's lines, because their joined output is compared
    // with the whole file.
    std::ostringstream out;
    WriteWholeNumber(out, "Octaves", c.octaves);
    WriteDecimal(out, "Scale", c.scale);
    WriteFraction(out, "Blend", c.blend);
    WriteColor(out, "Base_Color", c.baseColor);
    WriteTruth(out, "Invert", c.invert);
    WriteSampling(out, "Sampling", c.sampling);
    WriteMapping(out, "Mapping", c.mapping);
    WriteText(out, "Label", c.label);
    WriteEndMode(out, "B-Spline", c.endMode);
    WriteSplinePoint(out, "B-Spline-P", c.point);
    EXPECT_EQ(out.str(), FileText("value_lines.txt"));
}

// What one example line must do. The predicate is checked for good and bad lines alike, so it also
// tells what a failed read may leave behind. The detail chooses between the two outcomes: empty
// asks for status 0 and no message, otherwise it is the full text of the one message expected.
struct LineCase {
    const char* name;
    std::function<bool(const Controls&)> stored;
    std::string detail;  // empty: the line reads without a message
};

// Reads the file's lines in order against cases, each into fresh controls.
void RunLines(const char* file, const std::vector<LineCase>& cases, uint32_t group) {
    const std::vector<std::string> lines = FileLines(file);
    // Lines and cases are paired by index, so a count that differs ends this function before any
    // pair is read.
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Clears what the previous line posted, so that the record count below belongs to this
        // line alone.
        RemoveMessages(group, 0);
        Controls c;
        const int32_t status = c.Read(cases[i].name, lines[i].c_str());
        EXPECT_TRUE(cases[i].stored(c));
        const std::vector<MessageRecord> records = SelectGroup(group);
        if (cases[i].detail.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(records.empty());
        } else {
            // A failed read returns the number of its message group as the status, which is how
            // the caller finds the messages.
            EXPECT_EQ(status, static_cast<int32_t>(group));
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].detail, cases[i].detail);
            EXPECT_EQ(records[0].level, kLevelError);
            EXPECT_EQ(records[0].text, "An error was encountered reading from a file");
        }
    }
}

TEST_F(DocExamplesTest, LenientLinesReadWithClampingAndSpacing) {
    // Every detail is empty, so each line must read without a message. The last case tells an
    // empty label that was stored from one never read, since fresh controls hold "unset".
    RunLines("lenient_lines.txt",
             {
                 {"Blend", [](const Controls& c) { return c.blend == 1.0f; }, ""},
                 {"Blend", [](const Controls& c) { return c.blend == 0.0f; }, ""},
                 {"Base_Color",
                  [](const Controls& c) {
                      return c.baseColor == ColorRGB{255.0f, 0.0f, 128.0f};
                  },
                  ""},
                 {"Scale", [](const Controls& c) { return c.scale == 1.0f; }, ""},
                 {"Scale", [](const Controls& c) { return c.scale == -2000.0f; }, ""},
                 {"Octaves", [](const Controls& c) { return c.octaves == 12; }, ""},
                 {"Octaves", [](const Controls& c) { return c.octaves == 2; }, ""},
                 {"Label", [](const Controls& c) { return c.label == "leading spaces go"; }, ""},
                 {"Label", [](const Controls& c) { return c.label.empty(); }, ""},
             },
             group_);
}

TEST_F(DocExamplesTest, ProblemLinesPostTheirMessages) {
    // Compares the members a failed line must leave alone with a fresh set. Colour, translation
    // and row are not compared here: their readers store numbers as they go, so those cases state
    // what remains.
    const auto untouched = [](const Controls& c) {
        const Controls fresh;
        return c.scale == fresh.scale && c.octaves == fresh.octaves && c.blend == fresh.blend &&
               c.invert == fresh.invert && c.sampling == fresh.sampling &&
               c.mapping == fresh.mapping && c.endMode == fresh.endMode && c.point == fresh.point;
    };
    // Ends inside the opening quote; each case adds the name and value found and the closing
    // quote. Both "Scale: 2.5" and "scale : 2.5" are refused as wrong names.
    const std::string wrongName = "Expecting: \"Scale\", Found: \"";
    RunLines(
        "problem_lines.txt",
        {
            {"Scale", untouched, wrongName + "Scale: 2.5\""},
            {"Scale", untouched, wrongName + "scale : 2.5\""},
            {"Octaves", untouched, "Octaves, Expecting a whole number"},
            {"Scale", untouched, "Scale, Expecting a decimal number"},
            {"Blend", untouched, "Blend, Expecting a number between 0.0 and 1.0"},
            {"Base_Color",
             [](const Controls& c) {
                 // Red and green were stored before the third number failed, and blue keeps its
                 // starting 3. A failed read does not restore the old colour.
                 return c.baseColor == ColorRGB{255.0f, 128.0f, 3.0f};
             },
             "Base_Color, Expecting 'Red, Green, Blue'"},
            {"Base_Color",
             [](const Controls& c) {
                 // Here just red was stored; green and blue keep 2 and 3.
                 return c.baseColor == ColorRGB{255.0f, 2.0f, 3.0f};
             },
             "Base_Color, Expecting 'Red, Green, Blue'"},
            {"Invert", untouched, "Invert, Expecting: TRUE/FALSE, Found: true"},
            {"Invert", untouched, "Invert, Expecting: TRUE/FALSE, Found: TRUE,"},
            {"Sampling", untouched, "Sampling, Expecting: NONE/RECENTER/SSAMPLE, Found: SUPER"},
            {"Mapping", untouched,
             "Mapping, Expecting: PLANAR_2D/CYLINDRICAL_2D/SPHERICAL_2D/PLANAR_3D/"
             "CYLINDRICAL_3D/SPHERICAL_3D, Found: PLANAR"},
            {"B-Spline", untouched, "B-Spline, Expecting: HOLD/REPEAT/MIRROR, Found: Mirror"},
            {"B-Spline-P", untouched, "B-Spline-P, Expecting 'x, y, bool, bool values.'"},
            {"Translation",
             [](const Controls& c) {
                 // x and y are taken, and z keeps its starting 9.
                 return c.translation == Vec3{1.0f, 2.0f, 9.0f};
             },
             "Translation, Expecting 'x, y, and z values.'"},
            {"Trans_0",
             [](const Controls& c) {
                 return c.row[0] == 1.0f && c.row[1] == 0.0f && c.row[2] == 0.0f &&
                        c.row[3] == 9.0f;
             },
             "Trans_0, Expecting 'x, y, z, and w values.'"},
        },
        group_);
}

TEST_F(DocExamplesTest, NumbersAreWrittenWithSixOrTheExactDigits) {
    const std::string expected = FileText("numbers_written.txt");
    const float row[4] = {0.1f, 0.0f, -2.5f, 1.0f};
    std::ostringstream fromValues;
    // 12345678 is a float exactly, but six digits would round it to 12345700, a different value,
    // so it needs the longer form. The order of the values is the order of the file's first four
    // lines.
    for (const float value : {0.1f, 2.0f, 12345678.0f, 0.00001f}) {
        WriteDecimal(fromValues, "Scale", value);
    }
    WriteFourNumbers(fromValues, "Trans_0", row);
    EXPECT_EQ(fromValues.str(), expected);

    // The written text reads back to values that write the same text again.
    std::ostringstream again;
    Controls c;
    const std::vector<std::string> lines = FileLines("numbers_written.txt");
    ASSERT_EQ(lines.size(), 5u);
    // The first four lines are all Scale and reuse one member, so each is written before the next
    // is read. The fifth line is the row of four.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.Read("Scale", lines[i].c_str()), 0);
        WriteDecimal(again, "Scale", c.scale);
    }
    EXPECT_EQ(c.Read("Trans_0", lines[4].c_str()), 0);
    WriteFourNumbers(again, "Trans_0", c.row);
    EXPECT_EQ(again.str(), expected);
    ExpectNone();
}

TEST_F(DocExamplesTest, LayoutLines) {
    struct Case {
        const char* file;
        int32_t column;
        int32_t row;
        int32_t version;
        std::string written;  // empty: the file's own text
    };
    // In the second case 100 is read as the third number, yet the line written ends in 250: the
    // value read is not what goes back out. That is why this case gives its written text instead
    // of using the file's.
    const Case cases[] = {
        {"zephdata.txt", 2, 3, 250, ""},
        {"zephdata_two_numbers.txt", 4, 1, 100, "        ZephData: 4, 1, 250\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ZephNode node(KVE_COLOR, kSourceTexture);
        std::ifstream in(ExamplePath(c.file), std::ios::binary);
        EXPECT_EQ(node.Read(in, nullptr), 0);
        EXPECT_EQ(node.LayoutColumn(), c.column);
        EXPECT_EQ(node.LayoutRow(), c.row);
        EXPECT_EQ(node.LayoutValueB(), c.version);
        std::ostringstream out;
        EXPECT_EQ(node.Write(out, nullptr), 0);
        EXPECT_EQ(out.str(), c.written.empty() ? FileText(c.file) : c.written);
    }
    ExpectNone();
}

// Reads a texture node's lines from the example file.
int32_t ReadTexture(QMTexture* node, const char* file) {
    // The status is handed back unchecked, because one of the tests reads a block that must fail.
    std::ifstream in(ExamplePath(file), std::ios::binary);
    return node->Read(in, nullptr);
}

std::string WriteTexture(QMTexture* node) {
    std::ostringstream out;
    EXPECT_EQ(node->Write(out, nullptr), 0);
    return out.str();
}

TEST_F(DocExamplesTest, TransformRowsAreTheMatrixAndWriteBack) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    ASSERT_EQ(ReadTexture(&node, "transform_rows.txt"), 0);
    // Four numbers to a row. The last column, at indexes 3, 7 and 11, holds the shift 0.5, 0,
    // -1.25, and index 5 holds the 2 that scales y.
    const float expected[16] = {1, 0, 0, 0.5f, 0, 2, 0, 0, 0, 0, 1, -1.25f, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(node.GetTransform().forward[i], expected[i]) << i;
    }
    EXPECT_EQ(WriteTexture(&node), FileText("transform_rows.txt"));
    ExpectNone();
}

TEST_F(DocExamplesTest, TransformPartsScaleThenRotateThenTranslate) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    ASSERT_EQ(ReadTexture(&node, "transform_parts.txt"), 0);
    // Traced for x: scaled by 3 gives (3, 0, 0), a quarter turn about z gives (0, 3, 0), and the
    // shift by 5 along z gives (0, 3, 5). Turning before scaling would give y = 1 instead of 3.
    // The comparison allows a tolerance because the cosine of the quarter turn is not exactly 0.
    ExpectNear(node.GetTransform().Apply({1, 0, 0}), {0, 3, 5});
    ExpectNear(node.GetTransform().Apply({0, 1, 0}), {-1, 0, 5});

    // Written back in the form it was read: a quarter turn stays 0.25, where
    // its matrix holds a cosine that is not quite 0. Read again, the parts
    // make the same matrix.
    EXPECT_EQ(WriteTexture(&node), FileText("transform_parts.txt"));
    QMTexture again(KVE_COLOR, kSourceTexture);
    std::istringstream written(WriteTexture(&node));
    ASSERT_EQ(again.Read(written, nullptr), 0);
    // Compares bits, which is stricter than ==: even 0 and -0 would differ. The same parts must go
    // through the same arithmetic to pass.
    EXPECT_EQ(std::memcmp(again.GetTransform().forward, node.GetTransform().forward,
                          sizeof node.GetTransform().forward),
              0);

    // A matrix changed since it was read is written as its rows.
    QMTexture plain(KVE_COLOR, kSourceTexture);
    ASSERT_EQ(ReadTexture(&plain, "transform_parts_plain.txt"), 0);
    // Shows first that the untouched node writes its parts, so the change of form below can only
    // come from the new matrix.
    EXPECT_EQ(WriteTexture(&plain), FileText("transform_parts_plain.txt"));
    // A copy: the translation changes nothing in the node until SetTransform hands the matrix
    // back. From then on the parts that were read no longer describe it.
    Transform moved = plain.GetTransform();
    QMTexture::ApplyTranslation(&moved, 0, 0, 1);
    plain.SetTransform(moved);
    EXPECT_EQ(WriteTexture(&plain), FileText("transform_parts_plain_written.txt"));
    ExpectNone();
}

TEST_F(DocExamplesTest, BadTransformRowIsReportedUnderItsBlock) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    EXPECT_EQ(ReadTexture(&node, "transform_bad_row.txt"), Group());
    const std::vector<MessageRecord> records = Records();
    // The warning that names the block comes before the error inside it, so a reader of the
    // messages sees where the bad row belongs. The count is asserted because both records are
    // indexed below.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].detail, "Starting Read: Transform:");
    EXPECT_EQ(records[0].level, kLevelWarning);
    EXPECT_EQ(records[1].detail, "Trans_1, Expecting 'x, y, z, and w values.'");
    EXPECT_EQ(records[1].level, kLevelError);
    // The good rows were taken; the bad one stayed the identity row.
    const float expected[16] = {1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1};
    // Row 1, indexes 4 to 7, is still 0, 1, 0, 0. The 3 at index 11 comes from the row after it,
    // so reading went on past the bad line.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(node.GetTransform().forward[i], expected[i]) << i;
    }
}

TEST_F(DocExamplesTest, LinkLineLinksToTheNodeWithThatId) {
    // Declared before the table and the holder, and so destroyed after both, which matters because
    // the holder is still linked to it when the test ends.
    QMTexture producer(KVE_COLOR, kSourceTexture);
    QMTexture consumer(KVE_COLOR, kSourceTexture);
    NodeTable table;
    // The line names its node by id, so the node must be in the table before the line is read.
    ASSERT_TRUE(table.Append(&producer, 3, 1));
    DFcolor holder;
    const std::vector<std::string> lines = FileLines("link_line.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        ReadLinkedColor(lines[0].c_str(), "Surface_Color", &holder, &table, consumer.LinkContext()),
        0);
    // The cast gives both sides the same pointer type: the holder knows its producer as a
    // HookupServer, not as a texture.
    EXPECT_EQ(holder.GetLinkServer(), static_cast<HookupServer*>(&producer));
    EXPECT_EQ(holder.GetLinkId(), 0);
    std::ostringstream out;
    // Writing goes the other way through the same table, from the linked node back to its id, and
    // must give the line that was read.
    EXPECT_EQ(WriteLinkedColor(out, "Surface_Color", &holder, &table, consumer.LinkContext()), 0);
    EXPECT_EQ(out.str(), FileText("link_line.txt"));
    ExpectNone();
}

}  // namespace
