// The largest sizes the options allow would take more memory than a render
// node has: quintrel-render reckons the image buffers from the options and
// refuses a render past --memory-budget, with the figure, before it
// allocates anything of that size. The figure is not below what a render
// takes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/host/cli_runner.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUINTREL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUINTREL_TEST_SANITIZED 1
#endif
#endif

namespace {

using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kWood = std::string(QUINTREL_EXAMPLES_DIR) + "/wood.tdf";
constexpr int64_t kMiB = 1024;  // in KiB, as the peak resident set is counted

// The MiB of "needs about N MiB" in a refusal; -1 without one.
int64_t NeededMiB(const std::string& reason) {
    const size_t at = reason.find("needs about ");
    if (at == std::string::npos || reason.find(" MiB ", at) == std::string::npos) {
        return -1;
    }
    return std::atoll(reason.c_str() + at + 12);
}

TEST(RenderMemoryBudget, RefusesPastTheBudgetBeforeAllocating) {
    ScratchDirectory scratch;
    const ProcessResult huge = RunProgram(
        QUINTREL_RENDER, {kWood, "--res", "16384", "16384", "-o", scratch.File("huge.png")});
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_EQ(huge.err,
              "quintrel-render: a 16384 x 16384 render needs about 5.0 GiB for its image buffers, "
              "more than the memory budget of 4.0 GiB (raise it with --memory-budget)\n");
    EXPECT_LT(huge.peakResidentKiB, 256 * kMiB);

    // A band of the same image fits, and takes what a band takes.
    const ProcessResult band = RunProgram(
        QUINTREL_RENDER,
        {kWood, "--res", "16384", "16384", "--tile", "0/64", "-o", scratch.File("band.png")});
    EXPECT_EQ(band.exitCode, 0) << band.err;
    EXPECT_LT(band.peakResidentKiB, 1024 * kMiB);

    // A budget below a small render's needs refuses it too.
    const ProcessResult small = RunProgram(
        QUINTREL_RENDER,
        {kWood, "--res", "256", "256", "--memory-budget", "1M", "-o", scratch.File("small.png")});
    EXPECT_EQ(small.exitCode, 2);
    EXPECT_EQ(NeededMiB(small.err), 2) << small.err;
}

// What a render adds to the resident set of a tiny one is within the figure
// a refusal of the same render gives, for each way the writer converts.
TEST(RenderMemoryBudget, TheFigureCoversTheRender) {
#ifdef QUINTREL_TEST_SANITIZED
    GTEST_SKIP() << "a sanitizer's own memory hides the render's";
#endif
    ScratchDirectory scratch;
    for (const char* file : {"out.png", "out.exr", "out.tif"}) {
        SCOPED_TRACE(file);
        const std::string output = scratch.File(file);
        const ProcessResult tiny =
            RunProgram(QUINTREL_RENDER, {kWood, "--res", "8", "8", "-o", output});
        ASSERT_EQ(tiny.exitCode, 0) << tiny.err;
        const ProcessResult refused =
            RunProgram(QUINTREL_RENDER,
                       {kWood, "--res", "4096", "4096", "--memory-budget", "1M", "-o", output});
        const int64_t needed = NeededMiB(refused.err);
        ASSERT_GT(needed, 0) << refused.err;
        const ProcessResult run =
            RunProgram(QUINTREL_RENDER, {kWood, "--res", "4096", "4096", "-o", output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_LE(run.peakResidentKiB - tiny.peakResidentKiB, needed * kMiB)
            << "a figure of " << needed << " MiB";
        // Not so far above as to refuse what would fit.
        EXPECT_GE(run.peakResidentKiB - tiny.peakResidentKiB, needed * kMiB / 2);
    }
}

}  // namespace
