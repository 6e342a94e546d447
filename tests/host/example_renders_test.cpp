// Every texture file in examples/ rendered through libquintrelMR with the
// build's own components: it loads with no message from the engine but the
// ones its tests/data/examples/NAME.messages.txt lists (a component library
// being added is not a message about the file), and its 64x64 picture stays
// within 2/255 per channel of the checked-in tests/data/examples/NAME.png.
// A change that is meant to alter a picture regenerates them with
// `cmake --build build --target example_references`.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kReferences = std::string(QUINTREL_TEST_DATA_DIR) + "/examples/";
constexpr int kSize = 64;
constexpr int kTolerance = 2;

std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(QUINTREL_EXAMPLES_DIR, error)) {
        if (entry.path().extension() == ".tdf") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The engine's message texts in a verbosity-4 run, but for the component
// libraries it added.
std::vector<std::string> EngineMessages(const std::string& err) {
    const std::string prefix = "warning: KVEmessage  :: ";
    std::vector<std::string> messages;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0 && line.compare(prefix.size(), 8, "ADDED - ") != 0) {
            messages.push_back(line.substr(prefix.size()));
        }
    }
    return messages;
}

std::vector<std::string> ExpectedMessages(const std::string& name) {
    const std::string path = kReferences + name + ".messages.txt";
    std::vector<std::string> messages;
    if (fs::exists(path)) {
        std::istringstream lines(host_test::ReadTextFile(path));
        for (std::string line; std::getline(lines, line);) {
            messages.push_back(line);
        }
    }
    return messages;
}

class ExampleRender : public testing::TestWithParam<std::string> {};

TEST_P(ExampleRender, LoadsCleanlyAndMatchesItsReference) {
    const std::string& name = GetParam();
    ScratchDirectory scratch;
    const std::string picture = scratch.File(name + ".png");
    // The build's own components directory, whatever the caller set.
    const ProcessResult run =
        RunProgram(QUINTREL_RENDER,
                   {std::string(QUINTREL_EXAMPLES_DIR) + "/" + name + ".tdf", "--res",
                    std::to_string(kSize), std::to_string(kSize), "-v", "4", "-o", picture},
                   {{"QUINTREL_DRIVE_C", std::nullopt}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(EngineMessages(run.err), ExpectedMessages(name)) << run.err;

    const DecodedImage reference = ReadImage(kReferences + name + ".png");
    ASSERT_TRUE(reference.valid) << "no reference picture for " << name
                                 << ": render them with the example_references target";
    const DecodedImage image = ReadImage(picture);
    ASSERT_TRUE(image.valid) << image.error;
    ASSERT_EQ(image.width, reference.width);
    ASSERT_EQ(image.height, reference.height);
    int worst = 0;
    int differing = 0;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        const int difference = std::abs(int(image.rgba[i]) - int(reference.rgba[i]));
        worst = std::max(worst, difference);
        differing += difference > kTolerance ? 1 : 0;
    }
    EXPECT_LE(worst, kTolerance) << differing << " channel values of " << name
                                 << " differ from the reference by more than " << kTolerance
                                 << "/255; if that is meant, render them again with the "
                                    "example_references target";
}

// Test names may hold letters, digits and underscores only.
std::string TestName(const testing::TestParamInfo<std::string>& param) {
    std::string name = param.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRender, testing::ValuesIn(ExampleNames()), TestName);

// A reference picture whose example is gone would never be compared.
TEST(ExampleReferences, EveryPictureHasItsExample) {
    const std::vector<std::string> names = ExampleNames();
    ASSERT_FALSE(names.empty());
    for (const auto& entry : fs::directory_iterator(kReferences)) {
        std::string name = entry.path().filename().string();
        for (const std::string suffix : {".png", ".messages.txt"}) {
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                name.resize(name.size() - suffix.size());
                break;
            }
        }
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name))
            << entry.path() << " belongs to no example";
    }
}

}  // namespace
