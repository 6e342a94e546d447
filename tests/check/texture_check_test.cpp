// The check's judgement of a file is Load's, and the lines it gives are the
// file's.

#include "check/texture_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "check/installed_components.h"
#include "check/texture_text.h"
#include "engine/kve_interface.h"

namespace {

namespace fs = std::filesystem;

// Sets the drive variable, overwriting any value already there, before the components are loaded,
// and does so once for the whole suite.
class TextureCheckTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        ASSERT_TRUE(check::LoadInstalledComponents("").directory);
    }
};

// Sorted because directory iteration has no fixed order; the tests then go through the files in
// the same order on each run.
std::vector<fs::path> TextureFiles() {
    std::vector<fs::path> files;
    for (const char* root : {QUINTREL_TEST_DATA_DIR, QUINTREL_EXAMPLES_DIR}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() == ".tdf") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// quintrel-render and `quintrel check` call a file loaded exactly when the
// shader library's Load does, on every example and test file.
TEST_F(TextureCheckTest, LoadsExactlyWhenLoadDoes) {
    const std::vector<fs::path> files = TextureFiles();
    // Without this a wrong or empty directory would let the loop pass with nothing compared.
    ASSERT_GT(files.size(), 40u);
    size_t refused = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // A new instance for each file, so that nothing of one load can affect the next.
        KVE_Instance* instance = KVE_CreateInstance(0, 1);
        ASSERT_NE(instance, nullptr);
        const bool loads = kve::Load(instance, file.c_str()) != 0;
        KVE_DestroyInstance(instance);
        const check::TextureCheck result = check::CheckTexture(file.string());
        EXPECT_EQ(result.loaded, loads);
        // Ties the two results together: a refused file must have at least one error, while a
        // loaded one may still have problems of a lower severity.
        EXPECT_EQ(check::CountErrors(result.problems) == 0, loads);
        refused += loads ? 0 : 1;
    }
    EXPECT_GT(refused, 5u);  // the table of bad files is among them
}

TEST_F(TextureCheckTest, AFileThatDoesNotOpenIsOneError) {
    const check::TextureCheck result = check::CheckTexture("/nonexistent/quintrel/missing.tdf");
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.problems,
              (check::Problems{{0, check::Severity::kError,
                                "Unable to open file: /nonexistent/quintrel/missing.tdf"}}));
}

// A chain of links longer than the reader takes: refused, at the line of
// the node the chain starts from.
TEST_F(TextureCheckTest, AChainTooDeepIsRefusedAtItsFirstNode) {
    std::ostringstream text;
    text << "Torvelle Deep\n\n{\n";
    constexpr int kNodes = 1002;
    for (int id = 1; id <= kNodes; ++id) {
        text << "    Color " << id << " : Mix Color\n    {\n        ZephData: " << (id - 1)
             << ", 0, 250\n        Transform:\n";
        // Writes the rows 1, 0, 0, 0 then 0, 1, 0, 0 then 0, 0, 1, 0: the identity without an
        // offset.
        for (int row = 0; row < 3; ++row) {
            text << "            Trans_" << row << "              : " << (row == 0 ? 1 : 0) << ", "
                 << (row == 1 ? 1 : 0) << ", " << (row == 2 ? 1 : 0) << ", 0\n";
        }
        text << "        Common:\n";
        // Node 1 links to 2, 2 to 3 and so on; node 1002 gets no link, as a node 1003 does not
        // exist. The chain is therefore 1002 nodes deep.
        if (id < kNodes) {
            text << "            Color_A              : Link_To " << id + 1 << " | Color\n";
        }
        text << "    }\n";
    }
    text << "}\n";
    const fs::path path = fs::path(testing::TempDir()) / "quintrel_check_deep.tdf";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the check reads it.
    std::ofstream(path) << text.str();
    const check::TextureCheck result = check::CheckTexture(path.string());
    fs::remove(path);
    EXPECT_FALSE(result.loaded);
    const std::string refusal =
        "Unable to create Torvelle : the links of its nodes run 1002 "
        "nodes deep from node 1, more than 1000";
    // Searched for rather than compared as a whole list, so other problems beside the refusal do
    // not fail the test.
    bool found = false;
    for (const check::Problem& problem : result.problems) {
        if (problem.message == refusal) {
            found = true;
            EXPECT_EQ(problem.line, 4);  // "Color 1 : Mix Color"
            EXPECT_EQ(problem.severity, check::Severity::kError);
        }
    }
    EXPECT_TRUE(found);
}

TEST(TextureText, FindsTheTreeItsNodesAndTheTweaker) {
    const check::TextureText text = check::TextureText::FromString(
        "Torvelle T\r\n"
        "Scale: 1\n"
        "{\n"
        "    Color 7 : Mix Color\n"
        "    {\n"
        "        Common:\n"
        "    }\n"
        "    Noise 12 : fBm Color\n"
        "    {\n"
        "    }\n"
        "}\n"
        "Tweaker\n"
        "{\n"
        "}\n");
    // The final newline starts no fifteenth line. Line numbers count from 1, a carriage return
    // stays part of its line, and a number past the end gives an empty text.
    EXPECT_EQ(text.LineCount(), 14u);
    EXPECT_EQ(text.Line(1), "Torvelle T\r");
    EXPECT_EQ(text.Line(15), "");
    EXPECT_EQ(text.TreeOpenLine(), 3);
    ASSERT_EQ(text.Nodes().size(), 2u);
    EXPECT_EQ(text.Nodes()[0].nodeLine, 4);
    EXPECT_EQ(text.Nodes()[0].closeLine, 7);
    EXPECT_EQ(text.Nodes()[1].nodeLine, 8);
    EXPECT_EQ(text.Nodes()[1].closeLine, 10);
    // The reader counts a node's line from the tree's opening line.
    ASSERT_NE(text.NodeAt(5), nullptr);
    EXPECT_EQ(text.NodeAt(5)->nodeLine, 8);
    EXPECT_EQ(text.NodeAt(2), nullptr);
    EXPECT_EQ(text.TweakerOpenLine(), 13);
}

}  // namespace
