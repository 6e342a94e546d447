// Damaged and hostile texture files: each one is refused with the reader's
// message and nothing else goes wrong: no crash, no endless loop, no leak
// (the sanitizer build runs these), no value that is not finite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/torvelle.h"
#include "fileformat/message_list.h"
#include "model/qm_texture.h"
#include "shader/basic_shader.h"
#include "tests/document/document_file_test_base.h"

namespace {

using quintrel_test::DocumentFixture;

// Only the first match is changed. When the pattern is not there the calling test is marked failed
// and the text comes back as it was, so a fixture that has drifted from these patterns shows up
// under the pattern's own text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not stop the function, and replace at npos would throw std::out_of_range, so
    // the position is tested again here.
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Puts a carriage return before each newline without looking at what precedes it, so the input
// must have bare newlines. "{\n}\n" grows from 4 to 6 characters.
std::string WithCarriageReturns(const std::string& text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n') {
            crlf.push_back('\r');
        }
        crlf.push_back(c);
    }
    return crlf;
}

struct ReadResult {
    int32_t status = 0;
    std::vector<std::string> errors;  // level-2 details, scope openings left out
};

// Reads the text into the caller's document and gathers the error details of the message group
// that is current once reading is over. The details are copied as strings before the group's
// messages are removed, so the result does not depend on the shared list afterwards.
ReadResult ReadDocument(Torvelle& document, const std::string& text) {
    std::istringstream stream(text);
    ReadResult result;
    result.status = document.Read(stream, DocumentMode::kAll);
    const uint32_t group = MessageList::Shared()->CurrentGroup();
    for (const MessageRecord& record : SelectGroup(group)) {
        // rfind with position 0 can match only at the very start, which makes this a prefix test:
        // a detail with "Starting " further along is still kept.
        if (record.level == kLevelError && record.detail.rfind("Starting ", 0) != 0) {
            result.errors.push_back(record.detail);
        }
    }
    RemoveMessages(group, 0);
    return result;
}

// Returns the document as text. Messages raised while writing are removed unread, so a test that
// uses this sees only the text.
std::string WriteDocument(Torvelle& document) {
    std::ostringstream stream;
    document.Write(stream, DocumentMode::kAll);
    const uint32_t group = MessageList::Shared()->CurrentGroup();
    RemoveMessages(group, 0);
    return stream.str();
}

// Two writes of one document may fall on different days, so the date is made the same before texts
// are compared. The pattern wants the newline right after the year; a line ending in a carriage
// return would stay unmasked.
std::string MaskDate(const std::string& text) {
    static const std::regex date("Modified: [0-9]{2}/[0-9]{2}/[0-9]{4}\n");
    return std::regex_replace(text, date, "Modified: MM/DD/YYYY\n");
}

// Whatever a bad file left in the document is finite: the writers would
// show a NaN or an infinity as text, and the transforms are checked whole.
void ExpectOnlyFiniteValues(Torvelle& document) {
    // The search covers the whole text, names included, and ignores case. A fixture or tweak name
    // such as "Finance" or "Info" would therefore match "nan" or "inf" and fail the check although
    // each number is finite.
    const std::string written = WriteDocument(document);
    static const std::regex nonFinite("nan|inf", std::regex::icase);
    EXPECT_FALSE(std::regex_search(written, nonFinite)) << written;
    for (const NodeEntry& entry : document.Nodes()) {
        // Nodes of other classes give a null pointer here and are passed over.
        if (auto* texture = dynamic_cast<QMTexture*>(entry.node)) {
            for (int i = 0; i < 16; ++i) {
                EXPECT_TRUE(std::isfinite(texture->OwnTransform().forward[i]));
                // The inverse needs its own check: a forward matrix with entries like 3e38 is
                // still finite as a float, yet the products needed to invert it can overflow.
                EXPECT_TRUE(std::isfinite(texture->OwnTransform().inverse[i]));
            }
        }
    }
}

class BadFiles : public quintrel_test::LoggedReadTest {
  protected:
    // GoogleTest builds a new fixture object for each test, so the file is read anew each time.
    // Replaced takes its text by value, which leaves this copy unchanged however many variants are
    // made from it.
    const std::string good = DocumentFixture("two_shaders_ids_7_12.tdf");
};

// Each case is read into a new document, first with plain newlines and then, unless it opts out,
// with carriage returns added. The messages must match the case's list, and whatever the document
// then holds must be finite.
TEST_F(BadFiles, EachIsRefusedWithItsMessage) {
    // A tweak after the file's own one.
    auto withTweak = [&](const std::string& lines) {
        // The pattern takes in the closing brace so that the new lines land inside the tweak
        // block. A tweak is three lines, its type, name and value, and the caller must end the
        // last one with a newline or the brace would join it.
        return Replaced(good, "    Tweak                : 0.25\n}",
                        "    Tweak : 0.25\n" + lines + "}");
    };
    auto shaderLine = [&](const std::string& line, const std::string& value) {
        // Keeps the key, the colon and the blank after it, then puts the new value in place of the
        // rest: "Refraction : 1.33" with "1e39" becomes "Refraction : 1e39", padding kept. The
        // line passed in must contain a colon, since npos + 2 wraps to 1 and would keep a single
        // character.
        return Replaced(good, line, line.substr(0, line.find(':') + 2) + value);
    };
    struct Case {
        const char* what;
        std::string file;
        // The expected details in the order they are raised, without carriage returns. An empty
        // list means that the file is read without an error message, as for a transform too large
        // to invert.
        std::vector<std::string> errors;
        // Set to false by the two cases with an over-long line, which are then read with plain
        // newlines only.
        bool sameWithCarriageReturns = true;
    };
    // Several values sit just past a limit. -2147483649 is one below the smallest 32-bit integer.
    // 4294967296 is 2 to the power 32, so keeping only its low 32 bits would give 0, the fixture's
    // own value, and no error. 1e39 is above the largest float, about 3.4e38, while 3e38 still
    // fits. Strings with a NUL byte are given an explicit length, because the constructor would
    // otherwise stop at the NUL. The binary case splits its literal since a hex escape would take
    // the following E as another digit.
    const std::vector<Case> cases = {
        {"cut inside the tree",
         good.substr(0, good.find("    Shader 12")),
         {"Mismatched braces around Torvelle definition"}},
        {"cut inside a value line",
         good.substr(0, good.find("0.5\n            Trans_1")),
         {"Mismatched braces around Torvelle definition"}},
        {"an entry closed twice: the tree ends there",
         Replaced(good, "    }\n    Shader 12", "    }\n    }\n    Shader 12"),
         {"Surface_Color, Invalid link target label - 12"}},
        {"the tree never closed",
         Replaced(good, "    }\n}\n", "    }\n"),
         {"Invalid component specification: "}},
        {"braces that never close",
         good.substr(0, good.find("    }\n    Shader 12")) + "    {\n",
         {"Mismatched braces around Torvelle definition"}},
        {"an empty line inside the tree",
         Replaced(good, "{\n    Shader 7", "{\n\n    Shader 7"),
         {"Invalid component specification: "}},
        {"an unknown kind word",
         Replaced(good, "Shader 12 : Torvelle_Shader Color", "Shader 12 : Torvelle_Shader Shaded"),
         {"Unable to create - Shader: Torvelle_Shader Shaded"}},
        {"a link to a missing id",
         Replaced(good, "Link_To 12 | Color", "Link_To 99 | Color"),
         {"Surface_Color, Invalid link target label - 99"}},
        {"a link to a missing interface",
         Replaced(good, "Link_To 12 | Color", "Link_To 12 | Colour"),
         {"Surface_Color, cannot create 'Colour' link to specified link target"}},
        {"a link to a missing tweak",
         Replaced(good, "Link_To 0 | Roughness", "Link_To 0 | Rough"),
         {"Anisotropic_Direction, cannot create 'Rough' link to specified link target"}},
        {"a link without its name",
         Replaced(good, "Link_To 12 | Color", "Link_To 12"),
         {"Surface_Color, Invalid link target label - -1"}},
        {"a node linked to itself",
         Replaced(good, "Link_To 12 | Color", "Link_To 7 | Color"),
         {"Unable to create Torvelle : the links of its nodes form a loop through node 7"}},
        {"two nodes linked to each other",
         Replaced(good, "Surface_Color        : 200, 100, 50", "Surface_Color : Link_To 7 | Color"),
         {"Unable to create Torvelle : the links of its nodes form a loop through node 7"}},
        {"a line of 2048 characters",
         Replaced(good, "Author: A. Maker", std::string(2048, 'a')),
         {"Could not find: {", "Line 5 is longer than 2047 characters"},
         false},
        {"a line of 100,000 characters",
         Replaced(good, "    Shader 12", "    Shader 12" + std::string(100000, ' ')),
         {"Mismatched braces around Torvelle definition", "Line 60 is longer than 2047 characters"},
         false},
        {"a NUL byte in a value",
         Replaced(good, "10, 20, 30", std::string("10, 2\0, 30", 10)),
         {"Environment, Expecting 'Red, Green, Blue'"}},
        {"a 0xFF byte in a value",
         Replaced(good, "Glossiness           : 0.3", "Glossiness : \xff"),
         {"Glossiness, Expecting a number between 0.0 and 1.0"}},
        {"a whole number beyond 32 bits in a tweak",
         withTweak("    Tweak : IF_INT\n    Tweak : Count\n    Tweak : 99999999999\n"),
         {"Tweak, Expecting a whole number"}},
        {"a negative whole number beyond 32 bits in a tweak",
         withTweak("    Tweak : IF_INT\n    Tweak : Count\n    Tweak : -2147483649\n"),
         {"Tweak, Expecting a whole number"}},
        {"a layout number beyond 32 bits",
         Replaced(good, "ZephData: 0, 0, 250", "ZephData: 0, 4294967296, 250"),
         {"Unable to create Torvelle : no root or root is not a texture"}},
        {"nan in a fraction",
         shaderLine("Diffuse_Level        : 0.9", "nan"),
         {"Diffuse_Level, Expecting a number between 0.0 and 1.0"}},
        {"inf in a fraction",
         shaderLine("Light1_Rise          : 0.7", "inf"),
         {"Light1_Rise, Expecting a number between 0.0 and 1.0"}},
        {"nan in a colour",
         shaderLine("Light1_Color         : 255, 250, 245", "255, nan, 245"),
         {"Light1_Color, Expecting 'Red, Green, Blue'"}},
        {"infinity in a linkable colour",
         shaderLine("Environment          : 10, 20, 30", "infinity, 1, 1"),
         {"Environment, Expecting 'Red, Green, Blue'"}},
        {"nan in a decimal number",
         shaderLine("Refraction           : 1.33", "NAN"),
         {"Refraction, Expecting a decimal number"}},
        {"a decimal number too large for a float",
         shaderLine("Refraction           : 1.33", "1e39"),
         {"Refraction, Expecting a decimal number"}},
        {"-inf in a transform row",
         shaderLine("Trans_0              : 1, 0, 0, 0.5", "1, 0, 0, -inf"),
         {"Trans_0, Expecting 'x, y, z, and w values.'"}},
        {"a transform too large to invert",
         shaderLine("Trans_0              : 1, 0, 0, 0.5", "3e38, 3e38, 3e38, 3e38"),
         {}},
        {"an older transform too large to invert",
         Replaced(
             good,
             "            Trans_0              : 1, 0, 0, 0.5\n"
             "            Trans_1              : 0, 1, 0, 0\n"
             "            Trans_2              : 0, 0, 1, 0\n        Color:\n            "
             "Light1_Color",
             "            Translation : 3e38, 3e38, 3e38\n            Rotation : 0.1, 0.2, 0.3\n"
             "            Scaling : 3e38, 3e38, 1e-38\n        Color:\n            Light1_Color"),
         {}},
        {"nan in the older transform form",
         Replaced(good,
                  "            Trans_0              : 1, 0, 0, 0.5\n"
                  "            Trans_1              : 0, 1, 0, 0\n"
                  "            Trans_2              : 0, 0, 1, 0\n        Color:\n            "
                  "Light1_Color         : 255, 250, 245\n            Light1_Rise          : 0.7\n  "
                  "          Light1_Rotate        : 0.85\n            Light2_Color         : 128, "
                  "128, 128\n            Light2_Rise          : 0.03\n            Light2_Rotate    "
                  "    : 0.15\n            Surface_Color        : Link_To",
                  "            Translation : nan, 0, 0\n            Rotation : 0, inf, 0\n"
                  "            Scaling : 1, 1, nan\n        Color:\n            Light1_Color       "
                  "  : 255, 250, 245\n            Light1_Rise          : 0.7\n            "
                  "Light1_Rotate        : 0.85\n            Light2_Color         : 128, 128, 128\n "
                  "           Light2_Rise          : 0.03\n            Light2_Rotate        : "
                  "0.15\n            Surface_Color        : Link_To"),
         {"Translation, Expecting 'x, y, and z values.'",
          "Rotation, Expecting 'x, y, and z values.'", "Scaling, Expecting 'x, y, and z values.'"}},
        {"nan in a float tweak",
         withTweak("    Tweak : IF_FLOAT\n    Tweak : Size\n    Tweak : nan\n"),
         {"Tweak, Expecting a decimal number"}},
        {"inf in a percent tweak",
         withTweak("    Tweak : IF_PERCENT\n    Tweak : Mix\n    Tweak : inf\n"),
         {"Tweak, Expecting a number between 0.0 and 1.0"}},
        {"nan in a colour tweak",
         withTweak("    Tweak : IF_COLOR\n    Tweak : Tint\n    Tweak : 1, 2, nan\n"),
         {"Tweak, Expecting 'Red, Green, Blue'"}},
        {"nan in the information block and a trigger",
         Replaced(Replaced(good, "Scale: 2.5", "Scale: nan"), "Trigger_Bank: 1, 48",
                  "Trigger_Bank: 1, 48\nTrigger: 3, 1, 10, nan, 1"),
         {}},
        {"a binary file",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\xff\xfe{}\n\0\x01",
                     18),
         {"Could not find: Torvelle", "Could not find: {"}},
    };
    for (const Case& c : cases) {
        for (bool crlf : {false, true}) {
            if (crlf && !c.sameWithCarriageReturns) {
                continue;
            }
            // Names the case and the newline form in each failure below, those inside
            // ExpectOnlyFiniteValues included.
            SCOPED_TRACE(std::string(c.what) + (crlf ? " (CRLF)" : ""));
            Torvelle document;
            const ReadResult result =
                ReadDocument(document, crlf ? WithCarriageReturns(c.file) : c.file);
            std::vector<std::string> errors = result.errors;
            for (std::string& error : errors) {
                // Messages quote a line as it stands, its carriage return too.
                error.erase(std::remove(error.begin(), error.end(), '\r'), error.end());
            }
            // Compares the whole list, so an extra message, a lost one or a changed order fails as
            // well.
            EXPECT_EQ(errors, c.errors);
            // The status is checked only where errors are expected; for the other cases the empty
            // list is the whole demand.
            if (!c.errors.empty()) {
                EXPECT_NE(result.status, 0);
            }
            // Done for refused files too, as a read that fails may already have filled part of the
            // document.
            ExpectOnlyFiniteValues(document);
        }
    }
}

// Numbers that a field cannot hold where the field has no message of its
// own are saturated or dropped, never wrapped.
TEST_F(BadFiles, NumbersOutOfRangeNeverWrap) {
    // Both this number and the negative one below lie outside the 32-bit range, one past each end.
    std::string file = Replaced(good, "Rep_Frame: 12", "Rep_Frame: 99999999999");
    file = Replaced(file, "Aspect_Width: 4", "Aspect_Width: -99999999999");
    file = Replaced(file, "Trigger_Bank: 1, 48",
                    "Trigger_Bank: 1, 48\nTrigger: 2, 1, 99999999999, 0, 1\n"
                    "Trigger: 3, -5, 10, 0, 1\nTrigger: 4, 2, 9, -0.5, 2");
    Torvelle document;
    // These fields adjust or drop their values without an error message, so the stored values
    // below are the only evidence.
    EXPECT_EQ(ReadDocument(document, file).errors, std::vector<std::string>{});
    EXPECT_EQ(document.Info().repeatFrame, 2147483647);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign is applied only after the literal has been given its type.
    EXPECT_EQ(document.Info().aspectWidth, -2147483647 - 1);
    ASSERT_NE(document.TriggerBank(), nullptr);
    // A default-built trigger is the yardstick: a dropped line must leave its entry equal to one
    // that was never set.
    const QM_Trigger fresh;
    EXPECT_EQ(*document.TriggerBank()->Trigger(2), fresh);  // dropped: the frame does not fit
    EXPECT_EQ(*document.TriggerBank()->Trigger(3), fresh);  // dropped: a frame is not negative
    // The first number of the line picks the entry and the other four fill it. From "4, 2, 9,
    // -0.5, 2" the 2 and 9 are kept, -0.5 is raised to 0 and the final 2 is lowered to 1.
    EXPECT_EQ(*document.TriggerBank()->Trigger(4), (QM_Trigger{2, 9, 0.0f, 1.0f}));
}

// A placeholder stands in for a class that no library offers; the file
// still loads and the log says so.
TEST_F(BadFiles, UnknownClassBecomesAPlaceholder) {
    Torvelle document;
    // The id 12 stays in place, so the Surface_Color link to it still has a target. Compare the
    // case that links to 99, which does raise an error.
    const std::string file =
        Replaced(good, "Shader 12 : Torvelle_Shader Color", "Marble 12 : Veined Color");
    const ReadResult result = ReadDocument(document, file);
    EXPECT_EQ(result.errors, std::vector<std::string>{});
    // The notice goes to the component log that the base class captures, not to the message list,
    // which is why the errors above are empty. Each entry starts with its severity.
    EXPECT_EQ(logged,
              (std::vector<std::string>{"2 Component: Missing: Marble  - Veined (color)",
                                        "1 Torvelle Load: File contains missing components"}));
    EXPECT_EQ(document.Nodes().Size(), 3u);
}

// A line of exactly 2047 characters is still a line.
TEST_F(BadFiles, LongestLineIsRead) {
    // "Author: " takes 8 characters, so 2039 letters make a line of exactly 2047, one fewer than
    // the shortest line that EachIsRefusedWithItsMessage expects to be refused.
    const std::string author = std::string(2047 - 8, 'a');
    Torvelle document;
    EXPECT_EQ(
        ReadDocument(document, Replaced(good, "Author: A. Maker", "Author: " + author)).status, 0);
    // The full 2039 letters must come back, which shows that the line was not cut on the way.
    EXPECT_EQ(document.Info().author, author);
}

// What the writers write, the readers read back: a tweak name too long for
// its line does not take the tweaks after it along, and the links to it
// still find it.
TEST_F(BadFiles, LongTweakNameKeepsWhatFollows) {
    const std::string name(2030, 'n');
    // The link and the tweak must carry the same 1990 letters, because the link finds its tweak by
    // name. That length leaves room for the text in front of it within the 2047 characters of a
    // line.
    std::string file =
        Replaced(good, "Link_To 0 | Roughness", "Link_To 0 | " + name.substr(0, 1990));
    // The second tweak, "After", is there to show that reading goes on properly past the long
    // name.
    file =
        Replaced(file, "    Tweak                : Roughness\n    Tweak                : 0.25\n",
                 "    Tweak : " + name.substr(0, 1990) +
                     "\n    Tweak : 0.25\n    Tweak : IF_INT\n    Tweak : After\n    Tweak : 7\n");
    Torvelle first;
    ASSERT_EQ(ReadDocument(first, file).errors, std::vector<std::string>{});
    // The full 2030 letters are set in memory, since a file could not bring them in: with the
    // fixture's padded key in front, the line would pass 2047 characters.
    first.Tweaker().First()->SetName(name.c_str());
    const std::string written = WriteDocument(first);
    Torvelle second;
    EXPECT_EQ(ReadDocument(second, written).errors, std::vector<std::string>{});
    ASSERT_EQ(second.Tweaker().Count(), 2);
    // Only the first 1900 letters survive the round trip, so the writer shortens the name rather
    // than produce a line the reader would refuse.
    EXPECT_EQ(std::string(second.Tweaker().First()->Name()), name.substr(0, 1900));
    EXPECT_EQ(std::string(second.Tweaker().Last()->Name()), "After");
    auto* root = dynamic_cast<Tc_BasicShader*>(second.FindRoot());
    ASSERT_NE(root, nullptr);
    // The link survives only if its written target still agrees with the shortened tweak name.
    EXPECT_TRUE(root->anisotropicDirection.IsLinked());
    // A second write must give the same text as the first, so the shortening happens once and
    // nothing more is lost on later round trips.
    EXPECT_EQ(MaskDate(WriteDocument(second)), MaskDate(written));
}

}  // namespace
