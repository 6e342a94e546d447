// quintrel-render tells what `quintrel check` knows: the check's errors and
// warnings of the texture, as the tool prints them, before the render's own
// lines; -q hides the warnings, --werror fails on them; standard output holds
// only the lines a script reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/host/cli_runner.h"

namespace {

using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kCheckData = std::string(QUINTREL_TEST_DATA_DIR) + "/tools/check/";

// The lines of text that start with start and hold what.
std::string LinesWith(const std::string& text, const std::string& start,
                      const std::string& what = "") {
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0 && line.find(what) != std::string::npos) {
            found += line + "\n";
        }
    }
    return found;
}

struct Fixture {
    std::string file;
    bool loads;
    bool warns;
};

std::vector<Fixture> Fixtures(const std::string& missing) {
    return {
        {missing, false, false},
        {kCheckData + "bad_value_with_search.tdf", false, false},
        {kCheckData + "links_in_a_loop.tdf", false, false},
        {kCheckData + "unknown_control_name.tdf", true, true},
        {kCheckData + "unreached_node.tdf", true, true},
        {kCheckData + "component_not_installed.tdf", true, true},
        {kCheckData + "unused_tweak.tdf", true, true},
        {kCheckData + "clean.tdf", true, false},
    };
}

// At the default verbosity: the tool's lines first, then for a file that
// does not load "not loaded"; the image is written (the not-loaded result
// for such a file), and standard output has its two lines unprefixed.
TEST(RenderTextureCheck, PrintsTheChecksProblemsBeforeTheRender) {
    ScratchDirectory scratch;
    for (const Fixture& f : Fixtures(scratch.File("missing.tdf"))) {
        SCOPED_TRACE(f.file);
        const ProcessResult check = RunProgram(QUINTREL_TOOL, {"check", f.file});
        ASSERT_EQ(check.exitCode, f.loads ? 0 : 1) << check.out << check.err;
        ASSERT_EQ(!LinesWith(check.out, f.file, ": warning: ").empty(), f.warns) << check.out;
        std::string expected = check.out;
        if (!f.loads) {
            expected += "quintrel-render: " + f.file + ": not loaded\n";
        }
        const std::string image = scratch.File("out.png");
        std::filesystem::remove(image);
        const ProcessResult run =
            RunProgram(QUINTREL_RENDER, {f.file, "--res", "8", "8", "-o", image});
        EXPECT_EQ(run.exitCode, f.loads ? 0 : 1) << run.err;
        EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
        // Nothing of the check after the shader's lines.
        EXPECT_EQ(LinesWith(run.err, f.file + ":"), LinesWith(check.out, f.file + ":")) << run.err;
        EXPECT_TRUE(std::filesystem::exists(image));
        std::istringstream out(run.out);
        std::string wrote;
        std::string stats;
        std::getline(out, wrote);
        std::getline(out, stats);
        EXPECT_EQ(wrote, "wrote " + image + " (8x8, 1 sample per pixel)");
        EXPECT_NE(stats.find(" s with 1 thread, "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("quintrel-render"), std::string::npos) << run.out;
    }
}

// -q hides the warnings and nothing else; --werror fails on one before any
// render, with a one-line reason after them, and leaves no image.
TEST(RenderTextureCheck, QuietHidesWarningsAndWerrorFailsOnThem) {
    ScratchDirectory scratch;
    for (const Fixture& f : Fixtures(scratch.File("missing.tdf"))) {
        SCOPED_TRACE(f.file);
        const ProcessResult check = RunProgram(QUINTREL_TOOL, {"check", f.file});
        const std::string image = scratch.File("out.png");
        std::filesystem::remove(image);
        const ProcessResult quiet =
            RunProgram(QUINTREL_RENDER, {f.file, "--res", "8", "8", "-q", "-o", image});
        EXPECT_EQ(quiet.exitCode, f.loads ? 0 : 1) << quiet.err;
        EXPECT_EQ(LinesWith(quiet.err, f.file + ":"), LinesWith(check.out, f.file, ": error: "))
            << quiet.err;
        if (f.loads && f.warns) {
            EXPECT_EQ(quiet.err, "") << quiet.err;
        }

        std::filesystem::remove(image);
        const ProcessResult strict =
            RunProgram(QUINTREL_RENDER, {f.file, "--res", "8", "8", "--werror", "-o", image});
        if (!f.warns) {
            EXPECT_EQ(strict.exitCode, quiet.exitCode) << strict.err;
            continue;
        }
        EXPECT_EQ(strict.exitCode, 1) << strict.err;
        EXPECT_EQ(
            strict.err,
            check.out + "quintrel-render: 1 texture check warning, which --werror makes fail\n");
        EXPECT_EQ(strict.out, "");
        EXPECT_FALSE(std::filesystem::exists(image));
    }
}

// Every example renders without a word on standard error, as the package
// check renders one, except the one that shows a component not installed.
TEST(RenderTextureCheck, ExamplesRenderWithoutWarnings) {
    ScratchDirectory scratch;
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUINTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".tdf") {
            continue;
        }
        const std::string file = entry.path().string();
        SCOPED_TRACE(file);
        ++examples;
        const ProcessResult run =
            RunProgram(QUINTREL_RENDER, {file, "--res", "8", "8", "-o", scratch.File("out.png")},
                       {{"QUINTREL_DRIVE_C", std::nullopt}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const ProcessResult check = RunProgram(QUINTREL_TOOL, {"check", file});
        EXPECT_EQ(run.err, check.out);
        if (entry.path().filename() != "missing_component.tdf") {
            EXPECT_EQ(check.out, "");
        } else {
            EXPECT_NE(check.out.find(": warning: "), std::string::npos) << check.out;
        }
    }
    EXPECT_GT(examples, 0);
}

}  // namespace
