// The examples of docs/components.md rendered through libquintrelMR with the
// build's own components: every swatch (docs/components/*.tdf, 96x96 on the
// plane) and every solid-texture picture (docs/components/solid/*.tdf,
// 128x128 on the sphere) renders without a warning and within 2/255 per
// channel of its checked-in picture, which `cmake --build build --target
// gallery` renders again. Then the page's words on values, shown on its
// Bricks swatch: a value that is not a number makes the file fail to load,
// one outside the range is clamped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::ReadTextFile;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const fs::path kPictures = fs::path(QUINTREL_DOCS_DIR) / "components";
constexpr int kTolerance = 2;

struct PictureSet {
    fs::path folder;
    int size;
    const char* object;
};

ProcessResult Render(const std::string& texture, const std::string& output, int size,
                     const char* object) {
    return RunProgram(QUINTREL_RENDER,
                      {texture, "--res", std::to_string(size), std::to_string(size), "--samples",
                       "2", "--object", object, "-o", output},
                      {{"QUINTREL_DRIVE_C", std::nullopt}});
}

int WorstDifference(const DecodedImage& a, const DecodedImage& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

TEST(ComponentPictures, EveryExampleRendersCleanlyAsItsPicture) {
    const PictureSet sets[] = {{kPictures, 96, "plane"}, {kPictures / "solid", 128, "sphere"}};
    int compared = 0;
    for (const PictureSet& set : sets) {
        std::vector<fs::path> textures;
        for (const auto& entry : fs::directory_iterator(set.folder)) {
            if (entry.path().extension() == ".tdf") {
                textures.push_back(entry.path());
            }
        }
        std::sort(textures.begin(), textures.end());
        for (const fs::path& texture : textures) {
            SCOPED_TRACE(texture.string());
            ScratchDirectory scratch;
            const std::string output = scratch.File("picture.png");
            const ProcessResult run = Render(texture.string(), output, set.size, set.object);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
            const DecodedImage picture =
                ReadImage(fs::path(texture).replace_extension(".png").string());
            const DecodedImage image = ReadImage(output);
            ASSERT_TRUE(picture.valid && image.valid) << picture.error << image.error;
            ASSERT_EQ(image.width, picture.width);
            ASSERT_EQ(image.height, picture.height);
            EXPECT_LE(WorstDifference(image, picture), kTolerance)
                << "render the pictures again with the gallery target if that is meant";
            ++compared;
        }
    }
    EXPECT_GE(compared, 24);
}

TEST(ComponentPictures, ANumberThatIsNotOneRefusesTheFileAndOneOutOfRangeIsClamped) {
    const std::string bricks = ReadTextFile((kPictures / "patterns_bricks.tdf").string());
    const std::string bevel = "            Bevel                : 0.01\n";
    ASSERT_NE(bricks.find(bevel), std::string::npos);
    const auto withLine = [&](const std::string& line) {
        std::string text = bricks;
        text.insert(text.find(bevel) + bevel.size(), "            " + line + "\n");
        return text;
    };
    ScratchDirectory scratch;
    const auto render = [&](const std::string& name, const std::string& text,
                            std::vector<std::string> extra = {}) {
        std::ofstream(scratch.File(name + ".tdf"), std::ios::binary) << text;
        std::vector<std::string> argv{
            scratch.File(name + ".tdf"), "--res", "24", "24", "--object", "plane", "-o",
            scratch.File(name + ".png")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunProgram(QUINTREL_RENDER, argv);
    };

    // Not a number: an error with its line, and the file does not load.
    const ProcessResult thin = render("thin", withLine("Mortar               : thin"), {"-v", "4"});
    EXPECT_EQ(thin.exitCode, 1);
    EXPECT_NE(thin.err.find("KVEmessage  :: Mortar, Expecting a decimal number (line 31)\n"),
              std::string::npos)
        << thin.err;
    EXPECT_NE(thin.err.find(scratch.File("thin.tdf") +
                            ":31: error: Mortar, Expecting a decimal number\n"),
              std::string::npos)
        << thin.err;
    const DecodedImage notLoaded = ReadImage(scratch.File("thin.png"));
    ASSERT_TRUE(notLoaded.valid);
    const uint8_t* centre = notLoaded.Pixel(12, 12);
    EXPECT_TRUE(centre[0] == 0 && centre[1] == 255 && centre[2] == 0) << "not the not-loaded green";

    // Out of range: clamped into it without a word (Mortar is 0 to 10000).
    const ProcessResult below = render("below", withLine("Mortar               : -1"));
    EXPECT_EQ(below.exitCode, 0);
    EXPECT_EQ(below.err, "");
    EXPECT_EQ(render("zero", withLine("Mortar               : 0")).exitCode, 0);
    EXPECT_EQ(render("default", bricks).exitCode, 0);
    const DecodedImage clamped = ReadImage(scratch.File("below.png"));
    const DecodedImage zero = ReadImage(scratch.File("zero.png"));
    const DecodedImage usual = ReadImage(scratch.File("default.png"));
    ASSERT_TRUE(clamped.valid && zero.valid && usual.valid);
    EXPECT_TRUE(clamped.rgba == zero.rgba);
    EXPECT_FALSE(clamped.rgba == usual.rgba) << "the mortar should show in the default";
}

}  // namespace
