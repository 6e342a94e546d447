// The shader's node entry: both block layouts, links, written text, and
// lines that break the grammar.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/torvelle.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "model/node_table.h"
#include "shader/basic_shader.h"
#include "tests/shader/shader_test_nodes.h"

namespace {

using quintrel_test::PlainTexture;

// A file that cannot be opened yields an empty string and no failure here, so a wrong name or data
// directory only shows up later, in the read or in a text search.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR) + "/shader/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A document, the shader as node 1 and two producers its links name.
class ShaderEntry : public testing::Test {
  protected:
    // The shared message list has to exist before Held dereferences it. The node numbers 1, 2 and
    // 3 are what the fixtures' links are resolved against, and nodes added inside the tests carry
    // on from there with 4 and 5.
    void SetUp() override {
        MessageList::EnsureShared();
        BeginGroup();
        table.Append(&shader, 1, 0);
        table.Append(&color, 2, 1);
        table.Append(&bump, 3, 2);
        table.Append(&document, 0, -1);
    }

    // Reads an entry whose node line comes first, as the document hands it.
    int32_t ReadEntry(Tc_BasicShader& node, const std::string& text) {
        // The first line is consumed here, so Read starts on the line after it. Write does emit
        // that line, which is why a whole fixture can be compared with what WriteEntry returns.
        std::istringstream stream(text);
        std::string nodeLine;
        std::getline(stream, nodeLine);
        return node.Read(stream, &table);
    }

    // The status check is non-fatal, so after a failed write the partial text is still returned
    // and the caller's comparison runs as well.
    std::string WriteEntry(Tc_BasicShader& node) {
        std::ostringstream out;
        EXPECT_EQ(node.Write(out, &table), 0);
        return out.str();
    }

    uint64_t Held() const { return MessageList::Shared()->HeldCount(); }

    // Members are destroyed in reverse order: the table goes first, then the shader, then the two
    // textures it links to, and the document last. Keep the producers declared ahead of their
    // consumer.
    Torvelle document;
    PlainTexture color{kTextureColor, kSourceTexture};
    PlainTexture bump{kTextureBump, kSourceTexture};
    Tc_BasicShader shader;
    NodeTable table;
};

TEST_F(ShaderEntry, FullLayoutReadsEveryControlAndWritesTheSameText) {
    const std::string text = Fixture("shader_full_layout.tdf");
    // The message list is shared, so the test compares the count before and after the read instead
    // of expecting zero.
    const uint64_t held = Held();
    ASSERT_EQ(ReadEntry(shader, text), 0);
    EXPECT_EQ(Held(), held) << "a clean read leaves no message";
    EXPECT_EQ(shader.LayoutValueB(), 250);
    EXPECT_EQ(shader.OwnTransform().forward[3], 0.5f);
    EXPECT_EQ(shader.light1Color, (ColorRGB{255, 250, 245}));
    EXPECT_FLOAT_EQ(shader.diffuseFunction.GetPercent(), 0.25f);
    EXPECT_FLOAT_EQ(shader.anisotropy.GetPercent(), 0.1f);
    EXPECT_FLOAT_EQ(shader.refraction.GetFloat(), 1.33f);
    EXPECT_FLOAT_EQ(shader.clearCoatThickness.GetFloat(), 0.02f);
    EXPECT_FLOAT_EQ(shader.alpha.GetPercent(), 0.8f);
    EXPECT_EQ(shader.environment.GetColor(), (ColorRGB{10, 20, 30}));
    EXPECT_EQ(shader.surfaceColor.GetLinkServer(), &color);
    EXPECT_EQ(shader.surfaceBump.GetLinkServer(), &bump);
    // This is the id of the interface on the producer, not a node number: bump is node 3 in the
    // table, yet the link id is 2.
    EXPECT_EQ(shader.surfaceBump.GetLinkId(), 2);
    EXPECT_EQ(WriteEntry(shader), text);
}

// Both older files go through the same checks and differ only in the layout number and the metal
// value. The file numbered 150 has no metal line, so its control must end at 0.
TEST_F(ShaderEntry, OlderLayoutsReadTheirFifteenLinesAndKeepTheRestAtDefaults) {
    struct Case {
        const char* file;
        int32_t version;
        float metal;
    };
    // Two numbers on the layout line mean the oldest format, 100.
    const Case cases[] = {{"shader_old_layout.tdf", 100, 0.9f},
                          {"shader_old_layout_no_metal.tdf", 150, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Tc_BasicShader node;
        table.Append(&node, 4, 3);
        const uint64_t held = Held();
        ASSERT_EQ(ReadEntry(node, Fixture(c.file)), 0);
        EXPECT_EQ(Held(), held) << "no message about the missing metal line remains";
        EXPECT_EQ(node.LayoutValueB(), c.version);
        EXPECT_EQ(node.light2Color, (ColorRGB{64, 64, 64}));
        // The stored light angles are checked through the direction derived from them, so this
        // also fails if the read leaves the direction stale.
        EXPECT_EQ(node.Light1Direction(), Tc_BasicShader::LightDirection(0.5f, 0.25f));
        EXPECT_EQ(node.surfaceColor.GetColor(), (ColorRGB{10, 20, 30}));
        EXPECT_FLOAT_EQ(node.specularLevel.GetPercent(), 0.45f);
        EXPECT_FLOAT_EQ(node.reflectivity.GetPercent(), 0.3f);
        EXPECT_FLOAT_EQ(node.luminosity.GetPercent(), 0.15f);
        EXPECT_FLOAT_EQ(node.diffuseLevel.GetPercent(), 0.8f);
        EXPECT_FLOAT_EQ(node.glossiness.GetPercent(), 0.6f);
        EXPECT_FLOAT_EQ(node.metalHighlight.GetPercent(), c.metal);
        EXPECT_EQ(node.environment.GetColor(), (ColorRGB{40, 50, 60}));
        // Not in the older block: the defaults stay.
        EXPECT_FLOAT_EQ(node.diffuseFunction.GetPercent(), 0.5f);
        EXPECT_FLOAT_EQ(node.specularFunction.GetPercent(), 0.5f);
        EXPECT_FLOAT_EQ(node.clearCoatGlossiness.GetPercent(), 0.4f);
        EXPECT_FLOAT_EQ(node.refraction.GetFloat(), 1.5f);
        EXPECT_FLOAT_EQ(node.alpha.GetPercent(), 1.0f);

        // Written in the current layout, which reads back to the same text.
        const std::string written = WriteEntry(node);
        // Whichever number was read, 100 or 150, the written layout line carries 250.
        EXPECT_NE(written.find("ZephData: 0, 0, 250"), std::string::npos);
        Tc_BasicShader again;
        table.Append(&again, 5, 4);
        ASSERT_EQ(ReadEntry(again, written), 0);
        // The nodes were added under different numbers, 4 and 5, so the comparison starts at the
        // opening brace. The offset found in the first text is applied to both, which needs the
        // part before the brace to be equally long in each.
        EXPECT_EQ(WriteEntry(again).substr(written.find('{')), written.substr(written.find('{')));
        table.Remove(&again);
        table.Remove(&node);
    }
}

TEST_F(ShaderEntry, LinesOutsideTheGrammarAreReportedAndTheRestReads) {
    const std::string full = Fixture("shader_full_layout.tdf");
    const std::string old = Fixture("shader_old_layout_no_metal.tdf");
    // Works on its own copy and changes the first match only. A missing search text fails the test
    // and returns the copy unchanged, so an edited fixture cannot quietly turn a case into a plain
    // read.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        bool reported;
        const char* detail;  // part of the last message, when reported
    };
    // The order matters: the checks after the loop pick the bad value as entry 0 and the long line
    // as entry 2. That long line has at least 184 characters, so its final 9 lies well past the
    // limit and must neither change the colour nor be taken for the next control's line.
    const Case cases[] = {
        {"a bad linkable value", replaced(full, "Alpha                : 0.8", "Alpha : high"), true,
         "Alpha, Expecting a number between 0.0 and 1.0"},
        {"a line for another control in the old layout's metal place",
         replaced(old, "Environment          : 40, 50, 60", "Glossy : 0.3"), true,
         "Expecting: \"Environment\""},
        {"a line of more than 99 characters",
         replaced(full, "Environment          : 10, 20, 30",
                  "Environment          : 10, 20, 30" + std::string(150, ' ') + "9"),
         false, ""},
        {"no closing brace", replaced(full, "    }\n", ""), true, "Expecting: \"}\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tc_BasicShader node;
        table.Append(&node, 4, 3);
        const int32_t status = ReadEntry(node, c.text);
        // A reported problem makes Read return a nonzero status, which is also the number of the
        // message group looked up below; the overlong line must return 0.
        EXPECT_EQ(status != 0, c.reported);
        EXPECT_NE(status, kStatusFatal);
        if (c.reported) {
            // All messages of the group are joined before searching, so the expected detail may
            // stand in any of them.
            std::string details;
            for (const MessageRecord& record : SelectGroup(static_cast<uint32_t>(status))) {
                details += record.detail + "\n";
            }
            EXPECT_NE(details.find(c.detail), std::string::npos) << details;
        }
        table.Remove(&node);
    }

    // The bad value zeroes its control; lines after a long one stay in step.
    Tc_BasicShader node;
    ReadEntry(node, cases[0].text);
    EXPECT_EQ(node.alpha.GetPercent(), 0.0f);
    // The same node is read a second time, so the final alpha of 0.8 also shows that a later read
    // replaces the zero left by the bad value.
    ReadEntry(node, cases[2].text);
    EXPECT_EQ(node.environment.GetColor(), (ColorRGB{10, 20, 30}));
    EXPECT_FLOAT_EQ(node.transparency.GetPercent(), 0.15f);
    EXPECT_FLOAT_EQ(node.alpha.GetPercent(), 0.8f);
}

}  // namespace
