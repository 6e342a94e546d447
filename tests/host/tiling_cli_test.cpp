// quintrel-render --object square and --seamless, run as a program: the
// square is texture space [0,1]^2 with U right and V up, an edge-blended
// square tiles (the step across the wrap is no larger than the steps
// between neighbouring texels inside), and the options' errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kRender = QUINTREL_RENDER;
const std::string kExamples = QUINTREL_EXAMPLES_DIR;

// The mean over a line of texels of |a - b| in R, G and B, where a and b
// are the texels at steps along the line.
struct Steps {
    double wrap = 0.0;     // last texel to first
    double largest = 0.0;  // the largest of the steps between neighbours inside
};

Steps MeasureSteps(const DecodedImage& image, bool alongU) {
    const int n = alongU ? image.width : image.height;
    const int lines = alongU ? image.height : image.width;
    auto texel = [&](int along, int line) {
        return alongU ? image.Value(along, line) : image.Value(line, along);
    };
    auto step = [&](int a, int b) {
        double sum = 0.0;
        for (int line = 0; line < lines; ++line) {
            for (int c = 0; c < 3; ++c) {
                sum += std::fabs(texel(a, line)[c] - texel(b, line)[c]);
            }
        }
        return sum / lines;
    };
    Steps steps;
    steps.wrap = step(n - 1, 0);
    for (int i = 0; i + 1 < n; ++i) {
        steps.largest = std::max(steps.largest, step(i, i + 1));
    }
    return steps;
}

DecodedImage Square(ScratchDirectory& scratch, const std::string& texture,
                    std::vector<std::string> extra, const std::string& name) {
    std::vector<std::string> arguments{kExamples + "/" + texture,
                                       "--object",
                                       "square",
                                       "--res",
                                       "64",
                                       "64",
                                       "--depth",
                                       "float",
                                       "-o",
                                       scratch.File(name)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProcessResult run = RunProgram(kRender, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ReadImage(scratch.File(name));
}

TEST(TextureSquare, IsTextureSpaceWithURightAndVUp) {
    ScratchDirectory scratch;
    const DecodedImage image =
        Square(scratch, "clouds.tdf", {"--aov", "point", "--space", "internal"}, "point.exr");
    ASSERT_TRUE(image.valid) << image.error;
    ASSERT_EQ(image.channels, 7);  // RGBA, point X, Y, Z
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{17, 40}}) {
        const float* p = image.Value(x, y);
        EXPECT_NEAR(p[4], (x + 0.5) / 64.0, 1e-5) << x << "," << y;
        EXPECT_NEAR(p[5], (64 - y - 0.5) / 64.0, 1e-5) << x << "," << y;
        EXPECT_NEAR(p[6], 0.0, 1e-6);
    }
}

TEST(TextureSquare, SeamlessSquaresTileAcrossBothWraps) {
    ScratchDirectory scratch;
    // Granite changes from texel to texel as much as across a seam; the
    // smoother two show their seams unblended.
    const struct {
        const char* texture;
        bool seamShows;
    } kCases[] = {{"clouds.tdf", true}, {"marble.tdf", true}, {"granite.tdf", false}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.texture);
        const DecodedImage plain = Square(scratch, test.texture, {}, "plain.exr");
        const DecodedImage tiled =
            Square(scratch, test.texture, {"--seamless", "0.25"}, "tiled.exr");
        ASSERT_TRUE(plain.valid && tiled.valid);
        for (const bool alongU : {true, false}) {
            SCOPED_TRACE(alongU ? "U" : "V");
            const Steps blended = MeasureSteps(tiled, alongU);
            EXPECT_LE(blended.wrap, blended.largest);
            if (test.seamShows) {
                // Without the blend the wrap is a seam, and the measure sees it.
                const Steps seam = MeasureSteps(plain, alongU);
                EXPECT_GT(seam.wrap, seam.largest);
            }
        }
    }
}

TEST(TextureSquare, OptionErrors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } kCases[] = {
        {{"--seamless", "0.1"}, "--seamless: needs --object square"},
        {{"--object", "square", "--seamless", "0"}, "is not above 0 and at most 0.5"},
        {{"--object", "square", "--seamless", "0.6"}, "is not above 0 and at most 0.5"},
        {{"--object", "square", "--res", "64", "32"}, "needs a square image"},
        {{"--object", "square", "--seamless", "0.1", "--tile", "0/2"}, "cannot be used together"},
    };
    for (const auto& test : kCases) {
        std::vector<std::string> arguments{kExamples + "/clouds.tdf"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult run = RunProgram(kRender, arguments);
        EXPECT_EQ(run.exitCode, 2) << test.message;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
