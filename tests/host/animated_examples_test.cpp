// Every animated example (one whose "Trigger_Bank:" line gives a last frame
// after its first) rendered through libquintrelMR with the build's own
// components: it loads without a warning, its first and last frames differ,
// and rendering a frame again gives the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/host/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

struct Animation {
    std::string file;
    int first = 0;
    int last = 0;
};

// The first and last frame of the file's trigger bank, when it has one.
bool ReadFrameRange(const std::string& path, int* first, int* last) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword;
        if (words >> keyword && keyword == "Trigger_Bank:") {
            char comma = 0;
            return static_cast<bool>(words >> *first >> comma >> *last) && comma == ',';
        }
    }
    return false;
}

std::vector<Animation> AnimatedExamples() {
    std::vector<Animation> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(QUINTREL_EXAMPLES_DIR, error)) {
        Animation animation{entry.path().string()};
        if (entry.path().extension() == ".tdf" &&
            ReadFrameRange(animation.file, &animation.first, &animation.last) &&
            animation.last > animation.first) {
            found.push_back(animation);
        }
    }
    return found;
}

TEST(AnimatedExamples, FramesDifferAndRenderAlike) {
    const std::vector<Animation> animations = AnimatedExamples();
    if (animations.empty()) {
        GTEST_SKIP() << "no animated texture file in " << QUINTREL_EXAMPLES_DIR;
    }
    for (const Animation& animation : animations) {
        SCOPED_TRACE(animation.file);
        ScratchDirectory scratch;
        const auto render = [&](int frame, const std::string& name) {
            // The build's own components directory, whatever the caller set.
            const ProcessResult run = RunProgram(QUINTREL_RENDER,
                                                 {animation.file, "--res", "64", "64", "--frame",
                                                  std::to_string(frame), "-o", scratch.File(name)},
                                                 {{"QUINTREL_DRIVE_C", std::nullopt}});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "") << "frame " << frame;
            return ReadImage(scratch.File(name));
        };
        const DecodedImage first = render(animation.first, "first.png");
        const DecodedImage again = render(animation.first, "again.png");
        const DecodedImage last = render(animation.last, "last.png");
        ASSERT_TRUE(first.valid && again.valid && last.valid);
        EXPECT_TRUE(first.rgba == again.rgba) << "a frame rendered twice differs";
        EXPECT_FALSE(first.rgba == last.rgba)
            << "frames " << animation.first << " and " << animation.last << " are the same";
    }
}

}  // namespace
