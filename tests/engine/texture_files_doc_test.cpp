// What docs/texture-files.md says of whole files, shown with its own
// examples: the page's whole-file example loads, and any error inside a
// node's blocks (the page's bad transform block, a bad value line of its
// "Messages" section) makes the file invalid, with or without the optional
// "Search:" line, its problem naming the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/kve_interface.h"
#include "tests/engine/message_capture.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes reach the test without newline translation. A file that can't be
// opened records a failure and gives an empty string, so the test goes on.
std::string Fixture(const std::string& path) {
    std::ifstream in(std::string(QUINTREL_TEST_DATA_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the first occurrence only. A text that lacks from fails the test and comes back
// unchanged, so an edited example can't quietly turn a case into a no-op.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class TextureFilesDoc : public testing::Test {
  protected:
    void SetUp() override {
        whole_ = Fixture("document/doc_whole_file.tdf");
        // The running test's name is part of the path, so tests of this fixture run in parallel do
        // not write to the same file.
        path_ = fs::path(testing::TempDir()) /
                (std::string("quintrel_texture_files_doc_") +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".tdf");
    }
    void TearDown() override { fs::remove(path_); }

    // Loads text as a file; the load's result and its errors.
    KVE_Bool LoadText(const std::string& text, std::vector<ReadProblem>* errors) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(path_, std::ios::binary) << text;
        KVE_Instance* instance = KVE_CreateInstance(0, 1);
        EXPECT_NE(instance, nullptr);
        std::vector<ReadProblem> problems;
        const KVE_Bool loaded = kve::Load(instance, path_.string().c_str(), &problems);
        KVE_DestroyInstance(instance);
        // Warnings are dropped here. Errors are appended to what the caller passes in, so a caller
        // that loads more than once clears its vector between loads.
        for (const ReadProblem& problem : problems) {
            if (problem.level == kLevelError) {
                errors->push_back(problem);
            }
        }
        return loaded;
    }

    MessageCapture capture_;
    std::string whole_;
    fs::path path_;
};

TEST_F(TextureFilesDoc, AnErrorInsideANodesBlocksMakesTheFileInvalid) {
    std::vector<ReadProblem> errors;
    // The unchanged example must load without errors first; otherwise the failures below could not
    // be put down to the replaced text.
    ASSERT_EQ(LoadText(whole_, &errors), 1);
    EXPECT_EQ(errors, std::vector<ReadProblem>{});

    // Must match the example file byte for byte, including the spaces before each colon, or
    // Replaced finds nothing.
    const std::string block =
        "        ZephData: 0, 0, 250\n"
        "        Transform:\n"
        "            Trans_0              : 1, 0, 0, 0\n"
        "            Trans_1              : 0, 1, 0, 0\n"
        "            Trans_2              : 0, 0, 1, 0\n";
    struct Case {
        const char* what;
        std::string text;
        ReadProblem error;
    };
    const Case cases[] = {
        {"the page's bad transform block in the root",
         Replaced(whole_, block, Fixture("fileformat/doc_examples/transform_bad_row.txt")),
         {kLevelError, "Trans_1, Expecting 'x, y, z, and w values.'", 31}},
        {"the page's bad glossiness on line 81",
         Replaced(whole_, "            Glossiness           : Link_To 0 | Shine\n",
                  "            Glossiness           : high\n"),
         {kLevelError, "Glossiness, Expecting a number between 0.0 and 1.0", 81}},
    };
    for (const Case& c : cases) {
        for (const bool search : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (search ? ", with Search:" : ", without Search:"));
            const std::string text = search ? c.text : Replaced(c.text, "Search: lacquer\n", "");
            errors.clear();
            EXPECT_EQ(LoadText(text, &errors), 0);
            ReadProblem expected = c.error;
            // Line numbers in the cases count the "Search:" line. Without it every later line
            // moves up by one, so 31 becomes 30 and 81 becomes 80.
            expected.line -= search ? 0 : 1;
            EXPECT_EQ(errors, std::vector<ReadProblem>{expected});
        }
    }
}

}  // namespace
