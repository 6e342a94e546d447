// quintrel-render's exit status for each way a texture can fail to load, and
// the reader's problems it prints after the shader's own lines.

#include <gtest/gtest.h>

#include "tests/host/cli_runner.h"

namespace {

using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// Runs quintrel-render once for each texture in a table and checks its exit status and the end of
// its error output. Only the end is compared, because the shader writes lines of its own first. A
// texture with an error must give 1 and the reader's message with file and line; one with warnings
// alone, or none, must give 0.
TEST(RenderTextureLoad, ExitsOneWhenTheTextureDidNotLoad) {
    const std::string data = std::string(QUINTREL_TEST_DATA_DIR) + "/tools/check/";
    ScratchDirectory scratch;
    const std::string missing = scratch.File("missing.tdf");
    struct Case {
        std::string file;
        int exitCode;
        std::string endOfErr;  // what follows the shader's own lines
    };
    const Case cases[] = {
        {missing, 1,
         missing + ": error: Unable to open file: " + missing + "\nquintrel-render: " + missing +
             ": not loaded\n"},
        {data + "bad_value_with_search.tdf", 1,
         data + "bad_value_with_search.tdf:44: error: Scale, Expecting a decimal number\n" +
             "quintrel-render: " + data + "bad_value_with_search.tdf: not loaded\n"},
        {data + "links_in_a_loop.tdf", 1,
         data + "links_in_a_loop.tdf:22: error: Unable to create Torvelle : the links of its " +
             "nodes form a loop through node 1; the cycle, each node linking to the next: " +
             "node 1 (Color Mix) -> node 2 (Noise fBm) -> node 1 (Color Mix); one of these links " +
             "must go\nquintrel-render: " + data + "links_in_a_loop.tdf: not loaded\n"},
        // Warnings alone load: nothing is added.
        {data + "unknown_control_name.tdf", 0, ""},
        {data + "clean.tdf", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProcessResult run =
            RunProgram(QUINTREL_RENDER, {c.file, "--res", "8", "8", "-o", scratch.File("out.png")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Without this stop a shorter output would make the subtraction below wrap round, and
        // substr would throw.
        ASSERT_GE(run.err.size(), c.endOfErr.size()) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - c.endOfErr.size()), c.endOfErr) << run.err;
        if (c.exitCode == 0) {
            // An empty endOfErr matches the end of any output, so for the textures that load this
            // search is the real check.
            EXPECT_EQ(run.err.find(": error: "), std::string::npos) << run.err;
        }
    }
}

}  // namespace
