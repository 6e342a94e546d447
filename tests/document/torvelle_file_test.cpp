// The document as a whole file: the information block, the tree with its
// node entries and numbering, the modes, and the messages of bad files.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "components/t_missing.h"
#include "document/link_loops.h"
#include "document/torvelle.h"
#include "document/torvelle_text.h"
#include "fileformat/message_list.h"
#include "shader/basic_shader.h"
#include "tests/document/document_file_test_base.h"

namespace {

using quintrel_test::DocumentFixture;

// The written date is today's: masked, so that texts written on different
// days (or either side of midnight) compare equal.
std::string MaskDate(const std::string& text) {
    // Needs the full form of two, two and four digits with the line end, so a line such as
    // "Modified: d" is left alone. The pattern is static and built once.
    static const std::regex date("Modified: [0-9]{2}/[0-9]{2}/[0-9]{4}\n");
    return std::regex_replace(text, date, "Modified: MM/DD/YYYY\n");
}

// Status and messages of one read, kept together because the messages are removed from the shared
// list.
struct ReadResult {
    int32_t status = 0;
    std::vector<MessageRecord> records;
};

// Reads text into the document and takes the records of the read's group
// out of the shared list.
ReadResult ReadDocument(Torvelle& document, const std::string& text,
                        DocumentMode mode = DocumentMode::kAll) {
    std::istringstream stream(text);
    ReadResult result;
    result.status = document.Read(stream, mode);
    // The group is asked for after the read, when the current group is the one the read used. Its
    // records are copied out first and removed afterwards, so later reads do not see them.
    const uint32_t group = MessageList::Shared()->CurrentGroup();
    result.records = SelectGroup(group);
    RemoveMessages(group, 0);
    return result;
}

std::string WriteDocument(Torvelle& document, DocumentMode mode = DocumentMode::kAll) {
    std::ostringstream stream;
    // A failed write marks the test as failed but still returns the text, so the comparison that
    // follows shows what was written.
    EXPECT_EQ(document.Write(stream, mode), 0);
    return stream.str();
}

// The records at level 2, their details only.
std::vector<std::string> Errors(const ReadResult& result) {
    std::vector<std::string> details;
    for (const MessageRecord& record : result.records) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. Records that begin with "Starting " are left out, as they name no error of
        // their own.
        if (record.level == kLevelError && record.detail.rfind("Starting ", 0) != 0) {
            details.push_back(record.detail);
        }
    }
    return details;
}

bool HasWarning(const ReadResult& result, const std::string& detail) {
    for (const MessageRecord& record : result.records) {
        // The detail must match in full, not in part.
        if (record.level == kLevelWarning && record.detail == detail) {
            return true;
        }
    }
    return false;
}

// The nodes of the document's table, the document itself left out.
std::vector<ZephNode*> NodesOf(Torvelle& document) {
    // A document that was read also stands in its own table, under id 0, as the target of links to
    // tweaks and triggers. Counts of real nodes have to skip it.
    std::vector<ZephNode*> nodes;
    for (const NodeEntry& entry : document.Nodes()) {
        if (entry.node != &document) {
            nodes.push_back(entry.node);
        }
    }
    return nodes;
}

// An information block with every keyword, the tree as given, and (unless
// the tree is empty: the tweaker's braces would open it) an empty tweaker.
std::string FileWithTree(const std::string& tree) {
    return "Torvelle Test\n\nVersion: 2.50\nModified: 01/02/2003\nAuthor: Me\n\n// Text \n\n"
           "Pref_Map: Planar\nRep_Frame: 1\nSearch: x\nType: Color\nSource: SHADER\n"
           "Aspect_Width: 10\nAspect_Height: 10\nScale: 1\nUnit_Scale: Inches\nHeading: 0\n"
           "Pitch: 0\n\n" +
           tree + (tree.empty() ? "" : "\nTrigger_Bank: 1, 1\n\nTweaker\n{\n}\n");
}

// The entry of a built-in shader at layout (column, row) in the full layout.
std::string ShaderEntry(int id, const std::string& layout, const std::string& surface) {
    // Builds an entry of exactly 35 lines: eight up to "Color:", six for the lights, the surface,
    // nineteen more inputs and the closing brace. The surface text may be three numbers or a
    // "Link_To" line, which is how tests chain entries.
    std::ostringstream entry;
    entry << "    Shader " << id << " : Torvelle_Shader Color\n    {\n        ZephData: " << layout
          << "\n        Transform:\n            Trans_0 : 1, 0, 0, 0\n"
             "            Trans_1 : 0, 1, 0, 0\n            Trans_2 : 0, 0, 1, 0\n"
             "        Color:\n";
    const char* lines[] = {
        "Light1_Color : 255, 255, 255", "Light1_Rise : 0.5", "Light1_Rotate : 0.5",
        "Light2_Color : 0, 0, 0",       "Light2_Rise : 0.5", "Light2_Rotate : 0.5"};
    for (const char* line : lines) {
        entry << "            " << line << '\n';
    }
    entry << "            Surface_Color : " << surface << '\n';
    const char* rest[] = {"Diffuse_Level",
                          "Diffuse_Function",
                          "Luminosity",
                          "Specular_Level",
                          "Specular_Function",
                          "Glossiness",
                          "Metal_Highlight",
                          "Anisotropy",
                          "Anisotropic_Direction",
                          "Reflectivity",
                          "Environment",
                          "Transparency",
                          "Refraction",
                          "Clear_Coat_Level",
                          "Clear_Coat_Glossiness",
                          "Clear_Coat_Thickness",
                          "Clear_Coat_Smoothing",
                          "Surface_Bump",
                          "Alpha"};
    for (const char* name : rest) {
        // Environment holds a colour and needs three numbers; the other names in this list take a
        // single one.
        entry << "            " << name
              << (std::string(name) == "Environment" ? " : 0, 0, 0\n" : " : 0.5\n");
    }
    entry << "    }\n";
    return entry.str();
}

class DocumentFile : public quintrel_test::LoggedReadTest {
  protected:
    // A new, empty document for each test, as the test class is built anew each time.
    Torvelle document;
};

TEST_F(DocumentFile, ReadsEveryPartOfAFile) {
    const ReadResult result = ReadDocument(document, DocumentFixture("two_shaders_ids_7_12.tdf"));
    EXPECT_EQ(result.status, 0);
    // No records of any level, so warnings would fail this too.
    EXPECT_TRUE(result.records.empty());

    const TorvelleInfo& info = document.Info();
    EXPECT_EQ(info.name, "Brushed Steel");
    EXPECT_EQ(info.version, "2.50");
    EXPECT_EQ(info.modified, "01/02/2003");
    EXPECT_EQ(info.author, "A. Maker");
    // Comment lines are joined as they stand, so the space at the end of a line is what parts the
    // words. An empty comment line becomes the carriage return and line feed.
    EXPECT_EQ(info.comment,
              "A steel plate under a coat of lacquer, lit from the upper left, with a "
              "reflection that follows the grain. \r\nSecond paragraph. ");
    EXPECT_EQ(info.preferredMapping, TorvelleInfo::kSpherical);
    EXPECT_EQ(info.repeatFrame, 12);
    // The white space after the keyword belongs to the search text, hence the leading space.
    EXPECT_EQ(info.search, " steel plate");
    EXPECT_EQ(info.aspectWidth, 4);
    EXPECT_EQ(info.aspectHeight, 3);
    EXPECT_FLOAT_EQ(info.scale, 2.5f);
    EXPECT_EQ(info.unitScale, TorvelleInfo::kMeters);
    EXPECT_FLOAT_EQ(info.heading, 30.0f);
    EXPECT_FLOAT_EQ(info.pitch, -15.0f);
    // Taken from the root, whatever the file's own words say.
    EXPECT_EQ(info.type, KVE_SHADED);
    EXPECT_EQ(info.source, kSourceShader);

    // The file's ids stay in force while reading: the links found them.
    NodeTable& table = document.Nodes();
    // Two shaders in file order, then the document itself, which has id 0 and, having no entry in
    // the file, line -1.
    ASSERT_EQ(table.Size(), 3u);
    EXPECT_EQ(table[0].id, 7);
    EXPECT_EQ(table[1].id, 12);
    EXPECT_EQ(table[2].node, &document);
    EXPECT_EQ(table[2].id, 0);
    EXPECT_EQ(table[2].line, -1);
    auto* first = dynamic_cast<Tc_BasicShader*>(table[0].node);
    auto* second = dynamic_cast<Tc_BasicShader*>(table[1].node);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Lines are counted from the tree's opening brace, so the first entry starts at 1 and the
    // second at 1 + 35 = 36.
    EXPECT_EQ(table[0].line, 1);
    EXPECT_EQ(table[1].line, table[0].line + 35);  // an entry is 35 lines
    EXPECT_EQ(document.FindRoot(), first);
    EXPECT_EQ(first->surfaceColor.GetLinkServer(), static_cast<HookupServer*>(second));
    // A link to id 0 goes to the document, here to its tweak, and the value 0.25 is fetched
    // through that link.
    EXPECT_EQ(first->anisotropicDirection.GetLinkServer(), static_cast<HookupServer*>(&document));
    EXPECT_FLOAT_EQ(first->anisotropicDirection.GetFloat(), 0.25f);
    EXPECT_EQ(second->surfaceColor.GetColor(), (ColorRGB{200.0f, 100.0f, 50.0f}));
    // Column 1 keeps this shader from being taken for the root, which stands at column 0.
    EXPECT_EQ(second->LayoutColumn(), 1);

    ASSERT_NE(document.TriggerBank(), nullptr);
    EXPECT_EQ(document.TriggerBank()->LastFrame(), 48u);
    EXPECT_EQ(document.Tweaker().Count(), 1);
    EXPECT_TRUE(logged.empty());
}

// The whole-file example of docs/texture-files.md: tweaks and a trigger
// reached through id 0, and written back as it stands.
TEST_F(DocumentFile, TheGuideExampleReadsAndWritesBack) {
    const std::string file = DocumentFixture("doc_whole_file.tdf");
    const ReadResult result = ReadDocument(document, file);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Errors(result), std::vector<std::string>{});
    EXPECT_EQ(document.Info().name, "Pulsing Lacquer");
    EXPECT_EQ(document.Tweaker().Count(), 2);

    // Two shaders and the document's own entry.
    ASSERT_EQ(document.Nodes().Size(), 3u);
    auto* root = dynamic_cast<Tc_BasicShader*>(document.FindRoot());
    auto* shader = dynamic_cast<Tc_BasicShader*>(document.Nodes()[1].node);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(root->surfaceColor.GetLinkServer(), static_cast<HookupServer*>(shader));
    EXPECT_EQ(shader->surfaceColor.GetColor(), (ColorRGB{230.0f, 120.0f, 40.0f}));
    EXPECT_FLOAT_EQ(shader->glossiness.GetPercent(), 0.45f);
    ASSERT_NE(document.TriggerBank(), nullptr);
    EXPECT_EQ(document.TriggerBank()->LastFrame(), 24u);
    // Frame 1 gives 0, frame 12.5 lies halfway between 1 and 24 and gives half of 0.5, and frame
    // 30, past the bank's last frame, still gives 0.5.
    for (const auto& [frame, glow] : {std::pair{1.0f, 0.0f}, {12.5f, 0.25f}, {30.0f, 0.5f}}) {
        // The trigger is read through the shader's input, which takes the frame from the shader's
        // current sample, so it has to be set before each reading.
        shader->CurrentSample().frame = frame;
        EXPECT_FLOAT_EQ(shader->luminosity.GetPercent(), glow) << frame;
    }

    // The file must come back character for character, apart from the date, which a write replaces
    // by today's.
    EXPECT_EQ(MaskDate(WriteDocument(document)), MaskDate(file));
}

TEST_F(DocumentFile, WritesTheFileWithNodesNumberedInTableOrder) {
    // The ids 7 and 12 serve only while reading. A write numbers the nodes 1 and 2 in table order
    // and adjusts the links to match.
    ReadDocument(document, DocumentFixture("two_shaders_ids_7_12.tdf"));
    const std::string written = WriteDocument(document);
    // Only the written text is masked, since the expected file already holds the masked date.
    EXPECT_EQ(MaskDate(written), DocumentFixture("two_shaders_written.tdf"));
    // The date is today's, as the local calendar gives it.
    EXPECT_NE(written.find("Modified: " + ModifiedDate(std::time(nullptr)) + "\n"),
              std::string::npos);
}

// Read, write, read again and write again: the two writes are the same text.
// A file saved with carriage returns reads as the same file with line feeds.
TEST_F(DocumentFile, RoundTripsEveryFixture) {
    // The reference text is made in a document of its own, so nothing of it remains in those under
    // test.
    const std::string reference = [&] {
        Torvelle plain;
        ReadDocument(plain, DocumentFixture("two_shaders_ids_7_12.tdf"));
        return MaskDate(WriteDocument(plain));
    }();
    for (const char* name : {"two_shaders_ids_7_12.tdf", "two_shaders_ids_7_12_crlf.tdf",
                             "old_format_200.tdf", "minimal_info.tdf"}) {
        SCOPED_TRACE(name);
        Torvelle first;
        EXPECT_EQ(Errors(ReadDocument(first, DocumentFixture(name))), std::vector<std::string>{});
        const std::string written = WriteDocument(first);
        Torvelle second;
        EXPECT_EQ(Errors(ReadDocument(second, written)), std::vector<std::string>{});
        // The first write may differ from the fixture, as with older formats or missing keywords,
        // but from then on the text must not change.
        EXPECT_EQ(MaskDate(WriteDocument(second)), MaskDate(written));
        // The two files with this prefix differ in their line ends only, so both must be written
        // as the same text.
        if (std::string(name).find("two_shaders") == 0) {
            EXPECT_EQ(MaskDate(written), reference);
        }
    }
}

// A stream that can be rewound but cannot tell where it stands: every entry
// is then found from the tree's "{" by its line number, to the same result.
class RewindOnlyBuffer : public std::stringbuf {
  public:
    explicit RewindOnlyBuffer(const std::string& text) : std::stringbuf(text, std::ios::in) {}

  protected:
    // tellg goes through seekoff and therefore reports -1, while the inherited seekpos still
    // serves a move to an absolute position such as the start.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(off_type(-1));
    }
};

TEST_F(DocumentFile, StreamsThatCannotTellTheirPlaceReadTheSame) {
    const std::string file = DocumentFixture("two_shaders_ids_7_12.tdf");
    RewindOnlyBuffer buffer(file);
    std::istream stream(&buffer);
    // Called directly, because ReadDocument wraps its text in an ordinary stream that can tell its
    // place.
    EXPECT_EQ(document.Read(stream, DocumentMode::kAll), 0);
    Torvelle reference;
    ReadDocument(reference, file);
    EXPECT_EQ(MaskDate(WriteDocument(document)), MaskDate(WriteDocument(reference)));
}

// The trigger bank and the tweaker are found in one pass over the file, and
// the tweaker is read from the place that pass found: the errors in both
// blocks still name their own lines, as they do when a stream cannot tell
// its place and every block searches the file itself.
TEST_F(DocumentFile, ErrorsAfterTheTreeNameTheirLines) {
    const std::string good = DocumentFixture("two_shaders_ids_7_12.tdf");
    // The second shader's entry links to nothing: a generator's block stands alone.
    const size_t entry = good.find("    {\n", good.find("Shader 12"));
    // The 6 is the length of the closing line, four spaces, a brace and the line end, so the cut
    // includes it.
    const size_t entryEnd = good.find("    }\n", entry) + 6;
    ASSERT_NE(entry, std::string::npos);
    std::string generatorEntry = good.substr(entry, entryEnd - entry);
    const size_t level = generatorEntry.find("Diffuse_Level        : 0.9");
    ASSERT_NE(level, std::string::npos);
    // The 26 is the length of the text searched for above. A word in place of the number makes
    // this line of the generator's entry wrong.
    generatorEntry.replace(level, 26, "Diffuse_Level        : much");
    std::string file = good;
    const std::string bank = "Trigger_Bank: 1, 48\n";
    // The bank line is followed by a trigger, then a generator with the faulty entry. The lines
    // added here push the tweaker further down, which would reveal a line count that was not
    // carried along.
    file.replace(
        file.find(bank), bank.size(),
        bank + "Trigger: 2, 10, 20, 0, 1\nGenerator 2 : Torvelle_Shader Color\n" + generatorEntry);
    const std::string lastTweak = "    Tweak                : 0.25\n";
    // Appends a second tweak of three lines whose value is nan, which is refused because a tweak
    // needs a finite decimal.
    file.replace(file.find(lastTweak), lastTweak.size(),
                 lastTweak + "    Tweak : IF_FLOAT\n    Tweak : Size\n    Tweak : nan\n");
    auto lineOf = [&](const std::string& text) {
        const size_t at = file.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        return 1 + std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    };
    // In file order, since the generator's block is read before the tweaker.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"Diffuse_Level, Expecting a number between 0.0 and 1.0", lineOf(": much")},
        {"Tweak, Expecting a decimal number", lineOf(": nan")},
    };
    // Filters like Errors but keeps the line of each record beside its detail.
    auto errorLines = [](const std::vector<MessageRecord>& records) {
        std::vector<std::pair<std::string, int64_t>> lines;
        for (const MessageRecord& record : records) {
            if (record.level == kLevelError && record.detail.rfind("Starting ", 0) != 0) {
                lines.emplace_back(record.detail, record.line);
            }
        }
        return lines;
    };
    {
        SCOPED_TRACE("a stream that tells its place");
        const ReadResult result = ReadDocument(document, file);
        EXPECT_EQ(errorLines(result.records), expected);
    }
    {
        SCOPED_TRACE("a stream that cannot");
        RewindOnlyBuffer buffer(file);
        std::istream stream(&buffer);
        Torvelle other;
        other.Read(stream, DocumentMode::kAll);
        // This read bypasses ReadDocument, so the test fetches the group and removes its records
        // itself.
        const uint32_t group = MessageList::Shared()->CurrentGroup();
        EXPECT_EQ(errorLines(SelectGroup(group)), expected);
        RemoveMessages(group, 0);
    }
}

TEST_F(DocumentFile, OlderNodeFormatIsWrittenInTheCurrentOne) {
    ReadDocument(document, DocumentFixture("old_format_200.tdf"));
    ASSERT_EQ(NodesOf(document).size(), 1u);
    // The third number of the layout line is the node's format. Reading keeps the old 200 in the
    // node, yet the write puts 250.
    EXPECT_EQ(NodesOf(document)[0]->LayoutValueB(), 200);
    const std::string written = WriteDocument(document);
    EXPECT_NE(written.find("        ZephData: 0, 0, 250\n"), std::string::npos);
    EXPECT_EQ(written.find(", 200\n"), std::string::npos);
}

TEST_F(DocumentFile, InformationKeywordsMayStandInAnyOrder) {
    const std::string file = DocumentFixture("two_shaders_ids_7_12.tdf");
    // The first brace alone on an unindented line opens the tree, so what comes before it is the
    // information block.
    const size_t tree = file.find("\n{\n");
    std::istringstream info(file.substr(0, tree));
    std::vector<std::string> lines;
    for (std::string line; std::getline(info, line);) {
        lines.push_back(line);
    }
    // The comment lines keep their order among themselves.
    std::string reordered;
    // Keyword lines go out backwards, the header last, which a reader that expected a fixed order
    // could not handle.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->rfind("//", 0) != 0) {
            reordered += *it + "\n";
        }
    }
    for (const std::string& line : lines) {
        if (line.rfind("//", 0) == 0) {
            reordered += line + "\n";
        }
    }
    // The rest starts with the line end before the brace, so the tree begins on a line of its own.
    reordered += file.substr(tree);

    Torvelle inOrder;
    ReadDocument(inOrder, file);
    EXPECT_EQ(ReadDocument(document, reordered).status, 0);
    EXPECT_EQ(MaskDate(WriteDocument(document)), MaskDate(WriteDocument(inOrder)));
    EXPECT_EQ(document.Info().comment, inOrder.Info().comment);
}

// One information block per case, read alone (kInformation).
TEST_F(DocumentFile, InformationLines) {
    // One block of text, a check of the values it must give, and the message it must cause, if
    // any.
    struct Case {
        const char* what;
        std::string text;
        std::function<void(const TorvelleInfo&)> check;
        const char* warning;  // a level-3 record that must be there, or none
    };
    // The header and four more lines; together with the tail below it makes a complete block. A
    // case that uses one half leaves the keywords of the other half missing on purpose.
    const std::string base = "Torvelle N\nVersion: 2.50\nModified: d\nAuthor: a\n// c\n";
    const std::string tail =
        "Pref_Map: Frame\nRep_Frame: 3\nSearch: s\nType: Bump\nSource: TEXTURE\n"
        "Aspect_Width: 1\nAspect_Height: 2\nScale: 3\nUnit_Scale: Feet\nHeading: 4\nPitch: 5\n";
    // Keywords need white space after them, so "Search:glued" counts as missing. In the comment
    // cases "//three" has no space after its slashes, so it ends the comment, and "four" after it
    // is not read although its own line is well formed.
    const std::vector<Case> cases = {
        {"search text glued to its keyword does not match", "Search:glued\n" + base,
         [](const TorvelleInfo& info) { EXPECT_FALSE(info.search.has_value()); },
         "Could not find: Search:"},
        {"search keeps the white space after its keyword", base + "Search:   two words \n",
         [](const TorvelleInfo& info) { EXPECT_EQ(info.search, "   two words "); }, nullptr},
        {"a missing version reads as the current one", "Torvelle N\n" + tail,
         [](const TorvelleInfo& info) { EXPECT_EQ(info.version, "2.50"); },
         "Could not find: Version:"},
        {"a header alone names the document Unnamed", "Torvelle   \t\r\n" + tail,
         [](const TorvelleInfo& info) { EXPECT_EQ(info.name, "Unnamed"); }, nullptr},
        {"the name is trimmed and stops at a tab", "Torvelle  Deep Blue  \tx\n" + tail,
         [](const TorvelleInfo& info) { EXPECT_EQ(info.name, "Deep Blue"); }, nullptr},
        {"empty texts stay absent", "Torvelle N\nModified:\nAuthor:   \r\n" + tail,
         [](const TorvelleInfo& info) {
             // A keyword with nothing, or only white space, after it leaves the field absent
             // instead of storing an empty text.
             EXPECT_FALSE(info.modified.has_value());
             EXPECT_FALSE(info.author.has_value());
             EXPECT_FALSE(info.comment.has_value());
         },
         "Could not find: //"},
        {"words that are not in the tables",
         base + "Pref_Map: Round\nUnit_Scale: Parsecs\nType: Shiny\nSource: Elsewhere\n",
         [](const TorvelleInfo& info) {
             // Unknown words for mapping and unit fall back to planar and inches. Type and source
             // keep what the document had, here the 7 set before the read.
             EXPECT_EQ(info.preferredMapping, TorvelleInfo::kPlanar);
             EXPECT_EQ(info.unitScale, TorvelleInfo::kInches);
             EXPECT_EQ(info.type, 7);
             EXPECT_EQ(info.source, 7);
         },
         nullptr},
        {"numbers that are missing take their defaults",
         base + "Rep_Frame: x\nAspect_Width:\nAspect_Height: -\nScale: y\nHeading:\nPitch: z\n",
         [](const TorvelleInfo& info) {
             // A lone minus sign is no number either. The defaults are 0 for the repeat frame and
             // the angles, 10 for both aspects and 1 for the scale.
             EXPECT_EQ(info.repeatFrame, 0);
             EXPECT_EQ(info.aspectWidth, 10);
             EXPECT_EQ(info.aspectHeight, 10);
             EXPECT_EQ(info.scale, 1.0f);
             EXPECT_EQ(info.heading, 0.0f);
             EXPECT_EQ(info.pitch, 0.0f);
         },
         nullptr},
        {"whole numbers beyond 32 bits saturate",
         base + "Rep_Frame: 99999999999\nAspect_Width: -99999999999\nAspect_Height: +7\n",
         [](const TorvelleInfo& info) {
             // 99999999999 stops at the largest 32-bit value and its negative at the smallest,
             // which is spelt as a subtraction because 2147483648 is no int literal.
             EXPECT_EQ(info.repeatFrame, 2147483647);
             EXPECT_EQ(info.aspectWidth, -2147483647 - 1);
             EXPECT_EQ(info.aspectHeight, 7);
         },
         nullptr},
        {"decimals that are not finite are not stored",
         base + "Scale: nan\nHeading: inf\nPitch: 1e999\n",
         [](const TorvelleInfo& info) {
             // The text 1e999 is too large for a double and counts as infinite, so like nan and
             // inf it leaves the default in place.
             EXPECT_EQ(info.scale, 1.0f);
             EXPECT_EQ(info.heading, 0.0f);
             EXPECT_EQ(info.pitch, 0.0f);
         },
         nullptr},
        {"comment lines join without a separator, an empty one is a break",
         "// one\n//\n// two \n//three\n// four\n" + tail,
         [](const TorvelleInfo& info) { EXPECT_EQ(info.comment, "one\r\ntwo "); }, nullptr},
        {"a comment starting with an empty line", "//\r\n// after\r\n" + tail,
         [](const TorvelleInfo& info) { EXPECT_EQ(info.comment, "\r\nafter"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Torvelle fresh;
        // No file word gives 7, so finding it afterwards shows that the field was not touched.
        fresh.Info().type = 7;
        fresh.Info().source = 7;
        const ReadResult result = ReadDocument(fresh, c.text, DocumentMode::kInformation);
        c.check(fresh.Info());
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasWarning(result, c.warning));
        }
        // Reading the information alone must not create nodes.
        EXPECT_EQ(NodesOf(fresh).size(), 0u);
    }
}

TEST_F(DocumentFile, MissingHeaderIsAnError) {
    const ReadResult result = ReadDocument(document, "Version: 2.50\n", DocumentMode::kInformation);
    // The read fails without its header, and the name stays absent, not "Unnamed". That word is
    // supplied when writing.
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(Errors(result), std::vector<std::string>{"Could not find: Torvelle"});
    EXPECT_FALSE(document.Info().name.has_value());
    // Written as the name of a document that has none.
    EXPECT_EQ(WriteDocument(document, DocumentMode::kInformation).rfind("Torvelle Unnamed\n\n", 0),
              0u);
}

// Comments as written, and what reading them gives back.
TEST_F(DocumentFile, CommentsAreWrittenWrappedAndReadBack) {
    const std::string word100(100, 'w');
    // With its slashes, space and trailing space this word would make a line of 2048 characters,
    // one more than the 2047 a line may have, so it has to be split.
    const std::string word2044(2044, 'x');
    // The comment put in, the exact lines it is written as, and what a read makes of those lines.
    struct Case {
        const char* what;
        std::optional<std::string> comment;
        std::string lines;
        std::string readBack;
    };
    // The last word is written with a space after it, so text read back can be one space longer.
    // In the wrapping cases five words and their spaces take 55 characters, and a sixth with its
    // space would reach 66, past 65. The long word is cut into 1000, 1000 and 44 characters
    // without added spaces between them, so joining the lines restores it. An absent comment comes
    // back as the words "No Comment ".
    const std::vector<Case> cases = {
        {"a carriage return in a word makes three lines", "one\r\ntwo", "// one\n// \n// two \n\n",
         "one\r\ntwo "},
        {"a break after a space is kept as well", "one \r\ntwo", "// one \n// \n// two \n\n",
         "one \r\ntwo "},
        {"a comment that starts with a break", "\r\nfirst", "// \n// first \n\n", "\r\nfirst "},
        {"two breaks in a row", "a\r\n\r\nb", "// a\n// \n// \n// b \n\n", "a\r\n\r\nb "},
        // The break at the end is the empty line itself: no line follows it
        // that would read as one more.
        {"a break at the end", "one \r\n", "// one \n// \n\n", "one \r\n"},
        {"a word and two breaks at the end", "one\r\n\r\n", "// one\n// \n// \n\n", "one\r\n\r\n"},
        {"only a break", "\r\n", "// \n\n", "\r\n"},
        {"words that wrap, then breaks",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff\r\n\r\n",
         "// aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee \n"
         "// ffffffffff\n// \n// \n\n",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff\r\n\r\n"},
        {"a line feed alone is a break too", "one\ntwo", "// one\n// \n// two \n\n", "one\r\ntwo "},
        {"no comment", std::nullopt, "// No Comment \n\n", "No Comment "},
        {"an empty comment", std::string(), "// No Comment \n\n", "No Comment "},
        {"words wrap after 65 columns",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff gggg",
         "// aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee \n"
         "// ffffffffff gggg \n\n",
         "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff gggg "},
        {"a long first word does not open with an empty line", word100, "// " + word100 + " \n\n",
         word100 + " "},
        {"a word too long for one line is spread over several", word2044,
         "// " + word2044.substr(0, 1000) + "\n// " + word2044.substr(1000, 1000) + "\n// " +
             word2044.substr(2000) + " \n\n",
         word2044 + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Torvelle written;
        written.Info().comment = c.comment;
        const std::string text = WriteDocument(written, DocumentMode::kInformation);
        // The comment starts after the empty line that follows the author and ends where the
        // mapping keyword begins.
        const size_t begin = text.find("\n\n", text.find("Author:")) + 2;
        const size_t end = text.find("Pref_Map:");
        EXPECT_EQ(text.substr(begin, end - begin), c.lines);
        Torvelle read;
        ReadDocument(read, text, DocumentMode::kInformation);
        EXPECT_EQ(read.Info().comment, c.readBack);
        // Although the comment itself may have gained a space, writing it again must give the same
        // lines.
        EXPECT_EQ(MaskDate(WriteDocument(read, DocumentMode::kInformation)), MaskDate(text));
    }
}

TEST_F(DocumentFile, InformationWordsAsWritten) {
    // Values outside the word tables and odd texts, to fix what each is written as.
    TorvelleInfo& info = document.Info();
    info.name = "N";
    info.author.reset();
    // A mapping with no word of its own is written as Planar.
    info.preferredMapping = 9;
    info.repeatFrame = -3;
    // The search text is cut at the tab. Its leading space serves as the one after the keyword and
    // is not doubled, so repeated reads and writes do not make it grow.
    info.search = std::string(" s\tdropped");
    // Type and source with no matching word are written as UNKNOWN, with no fallback to a valid
    // one.
    info.type = 0;
    info.source = 9;
    // Decimals are written with six significant digits, so 1234567 becomes 1.23457e+06 and loses
    // its last digit.
    info.scale = 1234567.0f;
    // A unit beyond the table takes its last word, Kilometers; the negative one set further down
    // takes Inches.
    info.unitScale = 40;
    info.heading = 0.1f;
    info.pitch = -1e-7f;
    const std::string text = WriteDocument(document, DocumentMode::kInformation);
    const std::string expected =
        "Torvelle N\n\nVersion: 2.50\nModified: MM/DD/YYYY\nAuthor: \n\n// No Comment \n\n"
        "Pref_Map: Planar\nRep_Frame: -3\nSearch: s\nType: UNKNOWN\nSource: UNKNOWN\n"
        "Aspect_Width: 10\nAspect_Height: 10\nScale: 1.23457e+06\nUnit_Scale: Kilometers\n"
        "Heading: 0.1\nPitch: -1e-07\n";
    EXPECT_EQ(MaskDate(text), expected);
    info.unitScale = -1;
    // Without a leading space of its own the text is given one, because a keyword with glued text
    // would not be found when read.
    info.search = "glued";
    const std::string again = WriteDocument(document, DocumentMode::kInformation);
    EXPECT_NE(again.find("Unit_Scale: Inches\n"), std::string::npos);
    EXPECT_NE(again.find("\nSearch: glued\n"), std::string::npos);
}

// Tree sections that cannot be read: the reason at level 2 and, except when
// only the root is missing, no nodes left.
TEST_F(DocumentFile, BadTrees) {
    // A valid entry in front of the bad part makes the reader create a node first, so the expected
    // count of 0 shows that it is removed again.
    const std::string shader = ShaderEntry(1, "0, 0, 250", "1, 2, 3");
    // The tree to read, the exact error, and how many nodes must remain.
    struct Case {
        const char* what;
        std::string tree;
        std::string error;
        size_t nodesLeft;
        std::string alsoError = {};  // posted after error
    };
    // The line number 57 in the long-line case follows from the builders: 20 lines of information,
    // the brace on 21, the valid entry on 22 to 56, then the long line. The stream ends there, so
    // the braces no longer match either, and both errors appear. A root that is merely misplaced
    // is found out after the nodes were read, which is why one remains.
    const std::vector<Case> cases = {
        {"an empty line inside the braces", "{\n" + shader + "\n}\n",
         "Invalid component specification: ", 0},
        {"a node line without its colon",
         "{\n    Shader 1 Torvelle_Shader Color\n    {\n    }\n}\n",
         "Invalid component specification:     Shader 1 Torvelle_Shader Color", 0},
        {"a node line without its kind word",
         "{\n" + shader + "    Shader 2 : Torvelle_Shader\n}\n",
         "Invalid component specification:     Shader 2 : Torvelle_Shader", 0},
        {"an id beyond 32 bits", "{\n    Shader 99999999999 : Torvelle_Shader Color\n}\n",
         "Invalid component specification:     Shader 99999999999 : Torvelle_Shader Color", 0},
        {"a kind word that gives no type",
         "{\n" + shader + "    Shader 2 : Torvelle_Shader Texture\n    {\n    }\n}\n",
         "Unable to create - Shader: Torvelle_Shader Texture", 0},
        {"a file cut short inside the tree", "{\n" + shader.substr(0, shader.size() / 2),
         "Mismatched braces around Torvelle definition", 0},
        {"an entry never closed", "{\n" + shader + "    Shader 2 : Torvelle_Shader Color\n    {\n",
         "Mismatched braces around Torvelle definition", 0},
        {"a line too long for the format ends the stream",
         "{\n" + shader + "    " + std::string(2100, 'x') + "\n}\n",
         "Mismatched braces around Torvelle definition", 0,
         "Line 57 is longer than 2047 characters"},
        {"no nodes", "{\n}\n", "Unable to create Torvelle : no textures defined", 0},
        {"no tree at all", "", "Could not find: {", 0},
        {"the only node is not at the root place",
         "{\n" + ShaderEntry(1, "1, 0, 250", "1, 2, 3") + "}\n",
         "Unable to create Torvelle : no root or root is not a texture", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Torvelle fresh;
        const ReadResult result = ReadDocument(fresh, FileWithTree(c.tree));
        // Whatever the reason, the status must tell the caller that the read failed.
        EXPECT_NE(result.status, 0);
        std::vector<std::string> errors{c.error};
        if (!c.alsoError.empty()) {
            errors.push_back(c.alsoError);
        }
        // The lists are compared whole, so an extra follow-up error would fail the case as well.
        EXPECT_EQ(Errors(result), errors);
        EXPECT_EQ(NodesOf(fresh).size(), c.nodesLeft);
        for (const MessageRecord& record : result.records) {
            EXPECT_EQ(record.code, kCodeRead);
        }
    }
}

// Evaluating or copying a chain of links takes stack per node: a file whose
// links run deeper than the limit is refused, one at the limit loads.
TEST_F(DocumentFile, ChainsDeeperThanTheLimitAreRefused) {
    // Makes entries numbered from 1, where each takes its surface colour from the next and the
    // last has a fixed one. The first stands at the root place and the others in column 1, one row
    // each, so the depth from the root equals the length.
    const auto chain = [](size_t length) {
        std::string tree = "{\n";
        for (size_t id = 1; id <= length; ++id) {
            const std::string layout = id == 1 ? "0, 0, 250" : "1, " + std::to_string(id) + ", 250";
            const std::string surface =
                id < length ? "Link_To " + std::to_string(id + 1) + " | Color" : "1, 2, 3";
            tree += ShaderEntry(static_cast<int>(id), layout, surface);
        }
        return tree + "}\n";
    };
    // Exactly at the limit no error may be recorded; one more node must be refused, with the depth
    // and the node it starts from in the message.
    Torvelle atLimit;
    EXPECT_EQ(Errors(ReadDocument(atLimit, FileWithTree(chain(kMaxLinkDepth)))),
              std::vector<std::string>{});
    Torvelle beyond;
    EXPECT_EQ(Errors(ReadDocument(beyond, FileWithTree(chain(kMaxLinkDepth + 1)))),
              std::vector<std::string>{"Unable to create Torvelle : the links of its nodes run " +
                                       std::to_string(kMaxLinkDepth + 1) +
                                       " nodes deep from node 1, more than " +
                                       std::to_string(kMaxLinkDepth)});
}

// A bad line in one entry is that entry's problem: the entries after it are
// found again at their own lines.
TEST_F(DocumentFile, BadEntryDoesNotShiftTheNext) {
    std::string first = ShaderEntry(1, "0, 0, 250", "1, 2, 3");
    const size_t luminosity = first.find("            Luminosity");
    // Takes out the whole line with its line end, so the entry has 34 lines, not 35, and its
    // reader meets the next keyword where it expects Luminosity.
    first.erase(luminosity, first.find('\n', luminosity) + 1 - luminosity);
    const std::string tree = "{\n" + first + ShaderEntry(2, "3, 4, 250", "40, 50, 60") + "}\n";
    const ReadResult result = ReadDocument(document, FileWithTree(tree));
    EXPECT_FALSE(Errors(result).empty());
    const std::vector<ZephNode*> nodes = NodesOf(document);
    // The faulty entry still leaves its node in the table, and that node can still be the root.
    ASSERT_EQ(nodes.size(), 2u);
    auto* second = dynamic_cast<Tc_BasicShader*>(nodes[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->LayoutColumn(), 3);
    EXPECT_EQ(second->LayoutRow(), 4);
    EXPECT_EQ(second->surfaceColor.GetColor(), (ColorRGB{40.0f, 50.0f, 60.0f}));
    EXPECT_EQ(document.FindRoot(), nodes[0]);
}

// A component that is not installed becomes a placeholder; "Function" is a
// percent node; a layout line with two numbers is format 100 and may place
// the root.
TEST_F(DocumentFile, MissingComponentsArePlaceholders) {
    // The placeholder stands at column 0, row 0 and so becomes the root, with a valid shader after
    // it.
    const std::string tree =
        "{\n    Noise 4 : Perlin_Quintrel_Test Function\n    {\n        ZephData: 0, 0\n"
        "            Octaves              : 6\n    }\n" +
        ShaderEntry(9, "2, 0, 250", "1, 2, 3") + "}\n";
    const ReadResult result = ReadDocument(document, FileWithTree(tree));
    EXPECT_EQ(Errors(result), std::vector<std::string>{});
    const std::vector<ZephNode*> nodes = NodesOf(document);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_NE(dynamic_cast<T_Missing*>(nodes[0]), nullptr);
    EXPECT_EQ(nodes[0]->Type(), KVE_PERCENT);
    // The format is 100 because the layout line has no third number to give it.
    EXPECT_EQ(nodes[0]->LayoutValueB(), 100);
    EXPECT_EQ(document.FindRoot(), nodes[0]);
    // The file says Color and SHADER, but both are replaced by what the root is, a percent node
    // that counts as a texture.
    EXPECT_EQ(document.Info().type, KVE_PERCENT);
    EXPECT_EQ(document.Info().source, kSourceTexture);
    int placeholderReports = 0;
    for (const std::string& line : logged) {
        // The comparison adds 1 for a matching log line and 0 otherwise. The report must appear
        // exactly once.
        placeholderReports += line == "1 Torvelle Load: File contains missing components";
    }
    EXPECT_EQ(placeholderReports, 1);
}

// kTree reads and writes the tweaks and the tree only; kInformation the
// information only.
TEST_F(DocumentFile, ModesSelectTheParts) {
    const std::string file = DocumentFixture("two_shaders_ids_7_12.tdf");
    // Values that differ from the file's, so that a tree-only read which touched the information
    // would show.
    document.Info().name = "Kept";
    document.Info().repeatFrame = 5;
    ReadDocument(document, file, DocumentMode::kTree);
    EXPECT_EQ(document.Info().name, "Kept");
    EXPECT_EQ(document.Info().repeatFrame, 5);
    // The file has a trigger bank, but this mode neither reads nor writes it.
    EXPECT_EQ(document.TriggerBank(), nullptr);
    EXPECT_EQ(NodesOf(document).size(), 2u);
    EXPECT_EQ(document.Tweaker().Count(), 1);

    const std::string tree = WriteDocument(document, DocumentMode::kTree);
    // The text starts with the empty line before the brace, and the node that had id 7 is now
    // number 1.
    EXPECT_EQ(tree.rfind("\n{\n    Shader 1 : Torvelle_Shader Color\n", 0), 0u);
    EXPECT_EQ(tree.find("Torvelle Kept"), std::string::npos);
    EXPECT_EQ(tree.find("Trigger_Bank:"), std::string::npos);
    EXPECT_NE(tree.find("Tweaker\n{\n"), std::string::npos);

    Torvelle info;
    ReadDocument(info, file, DocumentMode::kInformation);
    EXPECT_EQ(info.Info().name, "Brushed Steel");
    EXPECT_EQ(NodesOf(info).size(), 0u);
    EXPECT_EQ(info.Tweaker().Count(), 0);
    EXPECT_EQ(info.TriggerBank(), nullptr);
    const std::string head = WriteDocument(info, DocumentMode::kInformation);
    // No brace at all, as both the tree and the tweaker would bring one.
    EXPECT_EQ(head.find('{'), std::string::npos);
    EXPECT_EQ(head.find("Tweaker"), std::string::npos);
}

// An empty context (as a node's caller might pass) reads and writes the whole
// document, as kAll does.
TEST_F(DocumentFile, AnEmptyContextReadsAndWritesEverything) {
    const std::string file = DocumentFixture("two_shaders_ids_7_12.tdf");
    std::istringstream stream(file);
    // The null context holds no mode, and the read must then take the whole file, not fail or skip
    // parts.
    EXPECT_EQ(document.Read(stream, nullptr), 0);
    EXPECT_EQ(document.Info().name, "Brushed Steel");
    EXPECT_NE(document.TriggerBank(), nullptr);
    EXPECT_EQ(NodesOf(document).size(), 2u);
    std::ostringstream written;
    EXPECT_EQ(document.Write(written, StreamContext()), 0);
    EXPECT_EQ(MaskDate(written.str()), MaskDate(WriteDocument(document, DocumentMode::kAll)));
}

// A second read replaces the first: nodes, tweaks and the trigger bank.
TEST_F(DocumentFile, ReadReplacesWhatTheDocumentHeld) {
    ReadDocument(document, DocumentFixture("two_shaders_ids_7_12.tdf"));
    const QM_TriggerBank* before = document.TriggerBank();
    ASSERT_NE(before, nullptr);
    // The second file has one node and no tweaks, so anything left from the first would change
    // these counts.
    EXPECT_EQ(ReadDocument(document, DocumentFixture("old_format_200.tdf")).status, 0);
    EXPECT_EQ(NodesOf(document).size(), 1u);
    EXPECT_EQ(document.Tweaker().Count(), 0);
    ASSERT_NE(document.TriggerBank(), nullptr);
    // The first file's bank ended at frame 48; a last frame of 1 shows that it was replaced.
    EXPECT_EQ(document.TriggerBank()->LastFrame(), 1u);
    // The second file gives no author, and the first one's name must not linger.
    EXPECT_EQ(document.Info().author, std::nullopt);
}

// A file cut anywhere before the end of its tree is never taken for a
// valid one, and junk bytes are read like any other bad line.
TEST_F(DocumentFile, CutAndDamagedFilesAreInvalid) {
    const std::string file = DocumentFixture("two_shaders_ids_7_12.tdf");
    // The braces of entries are indented, so the first unindented closing brace is the end of the
    // tree.
    const size_t treeEnd = file.find("\n}\n");
    // Steps of 53 characters make the cuts fall at many different places within lines without
    // trying every position. The first cut is at 0, an empty file.
    for (size_t cut = 0; cut < treeEnd; cut += 53) {
        SCOPED_TRACE(cut);
        Torvelle cutShort;
        EXPECT_FALSE(Errors(ReadDocument(cutShort, file.substr(0, cut))).empty());
    }
    std::string damaged = file;
    // A zero byte in place of the S spoils the node line. One bad node line makes the tree
    // unreadable, so the first shader goes too and no nodes remain.
    damaged[damaged.find("Shader 12")] = '\0';
    damaged.replace(damaged.find("Brushed"), 1, "\xff");
    const ReadResult result = ReadDocument(document, damaged);
    EXPECT_EQ(document.Info().name, "Unnamed");  // byte 255 ends the name at once
    EXPECT_FALSE(Errors(result).empty());
    EXPECT_TRUE(NodesOf(document).empty());

    Torvelle binary;
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so 256 steps in a row pass through every byte value once. The 4096 bytes
        // hold each value 16 times, zeros and line ends included.
        bytes.push_back(static_cast<char>((i * 7919) % 256));
    }
    EXPECT_FALSE(Errors(ReadDocument(binary, bytes)).empty());
}

// The words are case-sensitive. "Shaded" is no kind word: a shader's entry says Color, and its
// node has the shaded type all the same.
TEST(NodeKindWords, GiveTextureTypes) {
    EXPECT_EQ(NodeKindType("Color"), KVE_COLOR);
    EXPECT_EQ(NodeKindType("Percent"), KVE_PERCENT);
    EXPECT_EQ(NodeKindType("Function"), KVE_PERCENT);
    EXPECT_EQ(NodeKindType("Bump"), KVE_BUMP);
    EXPECT_EQ(NodeKindType("Shaded"), KVE_NONE);
    EXPECT_EQ(NodeKindType("color"), KVE_NONE);
}

}  // namespace
