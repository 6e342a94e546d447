// The image does not depend on the number of rendering threads.

#include <gtest/gtest.h>

#include "tests/host/cli_runner.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// Renders each case with one thread and then with four, all other arguments alike, and compares
// the two decoded images. Neither 61 nor 47 divides by 4, so four threads cannot get equal shares
// of whole rows or columns.
TEST(RenderThreads, SameImageWithOneAndFourThreads) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;  // 1: the image is written, but the texture did not load
    };
    const Case cases[] = {
        {"probe shader, ramp and raster", {"--library", QUINTREL_PROBE_SHADER, "--source", "3"}, 0},
        {"probe shader, connected tweak",
         {"--library", QUINTREL_PROBE_SHADER, "--ramp-tweak", "t"},
         0},
        {"texture library, missing texture", {}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDirectory scratch;
        std::vector<DecodedImage> images;
        for (const char* threads : {"1", "4"}) {
            // Nothing creates missing.tdf in the fresh scratch directory. Only the last case,
            // which adds no arguments, is expected to exit with 1 for it. The thread count is part
            // of the output name, so t4.png does not overwrite t1.png.
            std::vector<std::string> argv{scratch.File("missing.tdf"),
                                          "--res",
                                          "61",
                                          "47",
                                          "--samples",
                                          "2",
                                          "-t",
                                          threads,
                                          "-o",
                                          scratch.File(std::string("t") + threads + ".png")};
            argv.insert(argv.end(), k.arguments.begin(), k.arguments.end());
            const ProcessResult run =
                RunProgram(QUINTREL_RENDER, argv, {{"QUINTREL_DRIVE_C", scratch.Path()}});
            // An ASSERT leaves the test at once, which keeps images[1] below from being read when
            // a run failed.
            ASSERT_EQ(run.exitCode, k.exitCode) << run.err;
            images.push_back(ReadImage(scratch.File(std::string("t") + threads + ".png")));
            ASSERT_TRUE(images.back().valid) << images.back().error;
        }
        EXPECT_EQ(images[0].width, 61);
        EXPECT_EQ(images[0].height, 47);
        // No tolerance: one differing byte fails the case.
        EXPECT_TRUE(images[0].rgba == images[1].rgba);
    }
}

}  // namespace
