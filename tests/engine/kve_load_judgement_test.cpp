// Load judges a read by the errors it recorded, not by its status: a
// component node's entry returns 0 with its errors posted, and only a
// missing optional keyword ("Search:") used to make the status non-zero.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/kve_interface.h"
#include "tests/engine/message_capture.h"

namespace {

namespace fs = std::filesystem;

// Each case edits the text in good_, writes the result to path_ and loads that file into a new
// instance. The components and the catalogue are set up once for the suite, before the first case.
class LoadJudgement : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The final 1 lets setenv replace a value already in the environment, so the compiled-in
        // folder wins.
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        ASSERT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
        KVE_RebuildCatalogue();
    }

    void SetUp() override {
        std::ifstream in(std::string(QUINTREL_TEST_DATA_DIR) + "/engine/component_node_errors.tdf",
                         std::ios::binary);
        // Binary mode keeps the line ends as stored, which the searches for text ending in \n rely
        // on. A file that failed to open gives an empty string instead of an exception, so the
        // next line checks for that.
        good_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(good_.empty());
        // CTest runs the cases at once, and other runs share the folder:
        // each case of each process writes a file of its own.
        path_ = fs::path(testing::TempDir()) /
                ("quintrel_load_judgement_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".tdf");
    }
    // Removing a file that does not exist is no error, so a case that never writes path_ passes
    // through here too.
    void TearDown() override { fs::remove(path_); }

    // The good file without its "Search:" line.
    std::string WithoutSearch(std::string text) const {
        // The erased range runs from the keyword through its newline: for "Search: ab\n" at offset
        // 0 the newline is at 10, so 11 characters go. The lines after it move up by one. The
        // argument is a copy, so good_ stays whole for the next variant.
        const size_t at = text.find("Search: ");
        EXPECT_NE(at, std::string::npos);
        text.erase(at, text.find('\n', at) + 1 - at);
        return text;
    }

    std::string good_;
    fs::path path_;
};

TEST_F(LoadJudgement, TheGoodFileLoadsWithAndWithoutSearch) {
    for (const bool search : {true, false}) {
        SCOPED_TRACE(search ? "with Search:" : "without Search:");
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before Load opens it.
        std::ofstream(path_, std::ios::binary) << (search ? good_ : WithoutSearch(good_));
        KVE_Instance* instance = KVE_CreateInstance(0, 1);
        ASSERT_NE(instance, nullptr);
        std::vector<ReadProblem> problems;
        EXPECT_EQ(kve::Load(instance, path_.string().c_str(), &problems), 1);
        const std::vector<ReadProblem> expected =
            search ? std::vector<ReadProblem>{}
                   : std::vector<ReadProblem>{{kLevelWarning, "Could not find: Search:", 0}};
        EXPECT_EQ(problems, expected);
        EXPECT_EQ(kve::GetTextureKind(instance), KVE_COLOR);
        KVE_DestroyInstance(instance);
    }
}

// Each bad line of a component node's entry makes the load fail, with or
// without the optional "Search:" line, and its message reaches both the
// error callback and the load's list of problems, with its line.
TEST_F(LoadJudgement, EveryErrorInAComponentNodeRefusesTheFile) {
    // One edit of the good file: the first occurrence of from becomes to, and detail is the
    // expected problem text without its line number.
    struct Case {
        const char* what;
        std::string from;  // the first line of the good file that holds this
        std::string to;
        std::string detail;
    };
    // The strings include indentation and the newline, so most edits swap one line for one. The
    // last case removes its line altogether, and the error is then expected on the line that moves
    // up into its place, the one with "Transform:".
    const Case cases[] = {
        {"decimal without a number", "            Scale                : 2\n",
         "            Scale                :\n", "Scale, Expecting a decimal number"},
        {"colour with a word", "            Color_B              : 200, 180, 160\n",
         "            Color_B              : 1, 2, x\n", "Color_B, Expecting 'Red, Green, Blue'"},
        {"truth word in lower case", "            Invert               : FALSE\n",
         "            Invert               : true\n", "Invert, Expecting: TRUE/FALSE, Found: true"},
        {"linkable fraction with a word",
         "            Amount               : Link_To 3 | Percent\n",
         "            Amount               : high\n",
         "Amount, Expecting a number between 0.0 and 1.0"},
        {"link to a node that does not exist", "            Color_A              : 20, 40, 80\n",
         "            Color_A              : Link_To 9 | Color\n",
         "Color_A, Invalid link target label - 9"},
        {"link to a tweak that does not exist",
         "            Value                : Link_To 0 | Brightness\n",
         "            Value                : Link_To 0 | Dimness\n",
         "Value, cannot create 'Dimness' link to specified link target"},
        {"transform row with a word", "            Trans_1              : 0, 1, 0, 0\n",
         "            Trans_1              : bad\n", "Trans_1, Expecting 'x, y, z, and w values.'"},
        {"entry without its ZephData: line", "        ZephData: 1, 0, 250\n", "",
         "Expecting: \"ZephData:\", Found: \"Transform:\""},
    };
    for (const Case& c : cases) {
        for (const bool search : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (search ? ", with Search:" : ", without Search:"));
            std::string text = search ? good_ : WithoutSearch(good_);
            const size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, c.from.size(), c.to);
            const int64_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
            std::ofstream(path_, std::ios::binary) << text;

            // Made anew for each variant, so that messages of the previous load cannot satisfy the
            // checks below.
            MessageCapture capture;
            KVE_Instance* instance = KVE_CreateInstance(0, 1);
            ASSERT_NE(instance, nullptr);
            std::vector<ReadProblem> problems;
            EXPECT_EQ(kve::Load(instance, path_.string().c_str(), &problems), 0);
            // A refused file must leave the instance without a texture, not with a partly read
            // one.
            EXPECT_EQ(kve::GetTextureKind(instance), KVE_NONE);

            const ReadProblem problem{kLevelError, c.detail, line};
            // Searched for instead of compared as a whole list, because other entries may stand
            // beside it, such as the warning about the missing keyword.
            EXPECT_NE(std::find(problems.begin(), problems.end(), problem), problems.end())
                << testing::PrintToString(problems);
            for (const ReadProblem& p : problems) {
                // rfind with position 0 can match only at the start of the text, so this is a
                // prefix test: messages that begin with "Starting " must stay out of the problems.
                EXPECT_EQ(p.text.rfind("Starting ", 0), std::string::npos) << p.text;
            }
            const std::vector<CapturedMessage> messages = capture.Take();
            const CapturedMessage forwarded{instance, 2, "Torvelle Load",
                                            c.detail + " (line " + std::to_string(line) + ")"};
            EXPECT_NE(std::find(messages.begin(), messages.end(), forwarded), messages.end())
                << testing::PrintToString(messages);
            // Calling back() on an empty vector is undefined, so this has to stop the test first.
            // The refusal of the whole file must be the last message, after those about single
            // lines.
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back(),
                      (CapturedMessage{instance, 2, "KVE_Instance::Load()",
                                       "Invalid Torvelle file: " + path_.string()}));
            KVE_DestroyInstance(instance);
        }
    }
}

// A file that is not read at all has one problem, the reason.
TEST_F(LoadJudgement, AFileThatCannotBeOpenedIsItsOwnProblem) {
    KVE_Instance* instance = KVE_CreateInstance(0, 1);
    ASSERT_NE(instance, nullptr);
    // The list starts with an old entry, so the comparison below holds only if Load drops what the
    // caller's list held before.
    std::vector<ReadProblem> problems{{kLevelWarning, "left from before", 3}};
    const std::string missing =
        (fs::path(testing::TempDir()) / ("quintrel_no_such_" + std::to_string(getpid()) + ".tdf"))
            .string();
    EXPECT_EQ(kve::Load(instance, missing.c_str(), &problems), 0);
    EXPECT_EQ(problems,
              (std::vector<ReadProblem>{{kLevelError, "Unable to open file: " + missing, 0}}));
    KVE_DestroyInstance(instance);
}

}  // namespace
