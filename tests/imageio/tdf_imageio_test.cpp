// tdf.imageio.so as users meet it: the OpenImageIO tools (iinfo, oiiotool,
// maketx) open texture files through it, with its hints, and its pixels are
// quintrel-render's plane in object space.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/host/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::DecodedImage;
using host_test::EnvironmentChanges;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// Opens texture files with the OpenImageIO tools and holds the pixels they give against
// quintrel-render's picture of the same texture. RunTool starts a tool with the plug-in's
// directory in its environment, PlaneRender makes the host's picture, and ExpectSamePixels
// compares the two without a tolerance. Size, frame and tweaks reach the plug-in as tdf:
// configuration or as QUINTREL_TDF_ variables, while the host takes them as options, so a test
// that changes one side must change the other. The tests of bad input look for the plug-in's
// message in what the tool prints and check that no picture was written.
const std::string kExamples = std::string(QUINTREL_EXAMPLES_DIR) + "/";
const std::string kData = std::string(QUINTREL_TEST_DATA_DIR) + "/";

// The tools find the plug-in on OIIO_LIBRARY_PATH.
ProcessResult RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                      EnvironmentChanges environment = {}) {
    // The changes come in by value, so the caller's own stay as they were; set here, this entry
    // replaces one the caller gave under the same name.
    environment["OIIO_LIBRARY_PATH"] = QUINTREL_PLUGIN_DIR;
    // AddressSanitizer's runtime has to be loaded ahead of a program's other libraries, so a
    // plug-in built with it needs the preload in a tool built without it. With the variable unset,
    // neither entry is added.
    if (const char* preload = std::getenv("QUINTREL_TOOL_PRELOAD")) {
        environment["LD_PRELOAD"] = preload;
        // LeakSanitizer's tracer can crash stopping the threads of a tool
        // that was not built for it; the plug-in's own leaks are looked for
        // where the host renders the same planes.
        environment["ASAN_OPTIONS"] = "detect_leaks=0";
    }
    return RunProgram(tool, arguments, environment);
}

// quintrel-render's float render of the plane in object space.
DecodedImage PlaneRender(const std::string& texture, int width, int height, const std::string& file,
                         std::vector<std::string> more = {}) {
    std::vector<std::string> argv{texture,
                                  "--object",
                                  "plane",
                                  "--space",
                                  "object",
                                  "--res",
                                  std::to_string(width),
                                  std::to_string(height),
                                  "--depth",
                                  "float",
                                  "-o",
                                  file};
    argv.insert(argv.end(), more.begin(), more.end());
    const ProcessResult run = RunProgram(QUINTREL_RENDER, argv);
    // ASSERT_ macros need a function that returns void, so a failed run is only recorded here and
    // the reading goes on; callers find out from the image's valid flag.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadImage(file);
}

// The ASSERT_ lines leave this function only, not the test that called it. They come before the
// loop because it indexes both pixel arrays by the length of the first, which is right only when
// width, height and channels agree.
void ExpectSamePixels(const DecodedImage& actual, const DecodedImage& expected) {
    ASSERT_TRUE(actual.valid) << actual.error;
    ASSERT_TRUE(expected.valid) << expected.error;
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.channels, 4);
    ASSERT_EQ(expected.channels, 4);
    int different = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        // Counting gives one message instead of one for each value: a 20 x 12 image has 960. The
        // comparison is exact, and a NaN differs even from another NaN.
        different += actual.pixels[i] != expected.pixels[i];
    }
    EXPECT_EQ(different, 0) << "of " << actual.pixels.size() << " values";
}

std::vector<fs::path> Examples() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() == ".tdf") {
            files.push_back(entry.path());
        }
    }
    // A directory is read in no particular order; sorting keeps the order of the runs the same
    // everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

// iinfo with the hints from the environment, oiiotool with them from its
// input configuration; both as the host renders the plane.
TEST(TdfImageio, ToolsOpenEveryExampleAsTheHostsPlane) {
    const std::vector<fs::path> examples = Examples();
    // With no examples found the loop would do nothing and the test would pass.
    ASSERT_GT(examples.size(), 10u);
    for (const fs::path& example : examples) {
        SCOPED_TRACE(example.filename().string());
        ScratchDirectory scratch;
        // Width and height differ, so a swap of the two would show.
        const ProcessResult info =
            RunTool(QUINTREL_IINFO, {example.string()},
                    {{"QUINTREL_TDF_WIDTH", "20"}, {"QUINTREL_TDF_HEIGHT", "12"}});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find(":   20 x   12, 4 channel, float tdf"), std::string::npos)
            << info.out;
        // oiiotool applies --iconfig to the next input it reads, so the hints must stand before
        // the file name. Float output keeps the values from being rounded before the exact
        // comparison.
        const ProcessResult converted = RunTool(
            QUINTREL_OIIOTOOL, {"--iconfig", "tdf:width", "20", "--iconfig", "tdf:height", "12",
                                example.string(), "-d", "float", "-o", scratch.File("tool.exr")});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        ExpectSamePixels(ReadImage(scratch.File("tool.exr")),
                         PlaneRender(example.string(), 20, 12, scratch.File("host.exr")));
    }
}

TEST(TdfImageio, FrameAndTweakHints) {
    const std::string texture = kData + "imageio/tint_tweak_colours_surface.tdf";
    struct Case {
        const char* name;
        std::vector<std::string> config;
        EnvironmentChanges environment;
    };
    // All three cases must give the same picture. In the last one the tweaks are set on both
    // sides, and the configuration's Tint=0,1,0.5 must win over the environment's Tint=1,1,1,
    // while frame 3 comes from the environment alone: one hint in the configuration does not
    // switch off the others in the environment.
    const Case cases[] = {
        {"configuration",
         {"--iconfig", "tdf:frame", "3", "--iconfig", "tdf:tweaks", "Tint=0,1,0.5;Diffuse=0.25"},
         {}},
        {"environment",
         {},
         {{"QUINTREL_TDF_FRAME", "3"}, {"QUINTREL_TDF_TWEAKS", "Tint=0,1,0.5;Diffuse=0.25"}}},
        {"configuration over environment",
         {"--iconfig", "tdf:tweaks", "Tint=0,1,0.5;Diffuse=0.25"},
         {{"QUINTREL_TDF_FRAME", "3"}, {"QUINTREL_TDF_TWEAKS", "Tint=1,1,1"}}},
    };
    ScratchDirectory scratch;
    // The hint packs both tweaks into one string, parted by a semicolon; the host needs the option
    // for each tweak's kind.
    const DecodedImage expected =
        PlaneRender(texture, 16, 16, scratch.File("host.exr"),
                    {"--frame", "3", "--tweak-color", "Tint=0,1,0.5", "--tweak", "Diffuse=0.25"});
    const DecodedImage untweaked = PlaneRender(texture, 16, 16, scratch.File("plain.exr"));
    // If the two renders were equal, a plug-in that ignored its hints would pass the cases below.
    ASSERT_NE(expected.pixels, untweaked.pixels) << "the tweaks must show";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{"--iconfig", "tdf:width",  "16",
                                      "--iconfig", "tdf:height", "16"};
        argv.insert(argv.end(), c.config.begin(), c.config.end());
        argv.insert(argv.end(), {texture, "-d", "float", "-o", scratch.File("tool.exr")});
        const ProcessResult run = RunTool(QUINTREL_OIIOTOOL, argv, c.environment);
        // The cases share tool.exr, so a failed run must end the test here, or the picture of the
        // case before would be compared.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const DecodedImage image = ReadImage(scratch.File("tool.exr"));
        ExpectSamePixels(image, expected);
    }
}

TEST(TdfImageio, MaketxWritesATiledTextureWithEveryMipLevel) {
    ScratchDirectory scratch;
    const std::string tx = scratch.File("wood.tx");
    const ProcessResult run =
        RunTool(QUINTREL_MAKETX, {kExamples + "wood.tdf", "-o", tx},
                {{"QUINTREL_TDF_WIDTH", "64"}, {"QUINTREL_TDF_HEIGHT", "32"}});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(tx);
    ASSERT_TRUE(in) << OIIO::geterror();
    // A tile width of 0 would mean a file stored in scanlines.
    EXPECT_GT(in->spec().tile_width, 0);
    int width = 64;
    int height = 32;
    int levels = 0;
    // seek_subimage returns false past the last level, which ends the loop with levels as their
    // count.
    for (; in->seek_subimage(0, levels); ++levels) {
        SCOPED_TRACE("level " + std::to_string(levels));
        EXPECT_EQ(in->spec().width, width);
        EXPECT_EQ(in->spec().height, height);
        // Each level halves the one before, but no side goes below 1: 64x32, 32x16, 16x8, 8x4,
        // 4x2, 2x1, 1x1. Without the limit the height after 2x1 would be 0.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    EXPECT_EQ(levels, 7);  // 64x32 down to 1x1
    // The loop ended on a seek that failed, so go back to the full-size level before reading.
    in->seek_subimage(0, 0);
    // Room for four floats for each of the 64 x 32 texels, 8192 in all, which is what read_image
    // fills for channels 0 to 4.
    std::vector<float> level0(64 * 32 * 4);
    ASSERT_TRUE(in->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, level0.data()));
    const DecodedImage host = PlaneRender(kExamples + "wood.tdf", 64, 32, scratch.File("h.exr"));
    ASSERT_TRUE(host.valid);
    EXPECT_EQ(level0, host.pixels);
}

TEST(TdfImageio, ProblemsBecomeTheToolsError) {
    const std::string broken = kData + "engine/tree_not_closed.tdf";
    struct Case {
        const char* name;
        std::string tool;
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {"iinfo of a file that does not load",
         QUINTREL_IINFO,
         {broken},
         broken + ":93: error: Invalid component specification: "},
        {"oiiotool of a file that does not load",
         QUINTREL_OIIOTOOL,
         {broken, "-o", "x.png"},
         broken + ":93: error: Invalid component specification: "},
        {"a bad size hint",
         QUINTREL_OIIOTOOL,
         {"--iconfig", "tdf:width", "0", kExamples + "wood.tdf", "-o", "x.png"},
         "tdf:width: '0' is not a whole number from 1 to 16384"},
        {"a bad tweak hint",
         QUINTREL_IINFO,
         {kExamples + "wood.tdf"},
         "QUINTREL_TDF_TWEAKS: 'Tint=1,2' is not NAME=VALUE or NAME=R,G,B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        std::vector<std::string> arguments = c.arguments;
        // The table is made before any scratch directory exists, so x.png stands in it for the
        // output path and is replaced here for each case.
        for (std::string& argument : arguments) {
            if (argument == "x.png") {
                argument = scratch.File("x.png");
            }
        }
        // The case's name decides its environment: only a name with "tweak" in it gets the
        // malformed Tint=1,2, which has two numbers where a colour needs three. Renaming a case
        // can therefore change what it tests.
        const ProcessResult run =
            RunTool(c.tool, arguments,
                    {{"QUINTREL_TDF_TWEAKS", std::string(c.name).find("tweak") != std::string::npos
                                                 ? std::optional<std::string>("Tint=1,2")
                                                 : std::nullopt}});
        EXPECT_NE(run.exitCode, 0);
        // The message may come on either stream, depending on the tool, so both are searched.
        EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
        EXPECT_FALSE(fs::exists(scratch.File("x.png")));
    }
}

// The largest size the hints allow is refused with its figure before the
// plug-in renders or the tool allocates the image; a bad budget names its hint.
TEST(TdfImageio, SizesPastTheMemoryBudgetAreRefused) {
    ScratchDirectory scratch;
    const std::string wood = kExamples + "wood.tdf";
    // 16384 x 16384 is 2^28 pixels, so 8.0 GiB comes to 32 bytes a pixel.
    const ProcessResult huge =
        RunTool(QUINTREL_MAKETX, {wood, "-o", scratch.File("huge.tx")},
                {{"QUINTREL_TDF_WIDTH", "16384"}, {"QUINTREL_TDF_HEIGHT", "16384"}});
    EXPECT_NE(huge.exitCode, 0);
    EXPECT_NE((huge.out + huge.err)
                  .find("a 16384 x 16384 image of " + wood +
                        " needs about 8.0 GiB for its image buffers, more than the memory budget "
                        "of 4.0 GiB (raise it with tdf:memory-budget or "
                        "QUINTREL_TDF_MEMORY_BUDGET)"),
              std::string::npos)
        << huge.out << huge.err;
    // The limit is 1 GiB, counted in KiB. Four floats a pixel would take 4 GiB for this image, so
    // a tool that had filled it could not stay below.
    EXPECT_LT(huge.peakResidentKiB, 1024 * 1024);
    EXPECT_FALSE(fs::exists(scratch.File("huge.tx")));

    // No size hint is given, so the 8 MiB follow from the plug-in's default size and change with
    // it.
    const ProcessResult small = RunTool(QUINTREL_OIIOTOOL, {"--iconfig", "tdf:memory-budget", "1M",
                                                            wood, "-o", scratch.File("small.exr")});
    EXPECT_NE(small.exitCode, 0);
    EXPECT_NE((small.out + small.err).find("needs about 8 MiB"), std::string::npos)
        << small.out << small.err;

    // iinfo only opens the file and describes it, so a bad budget must be reported already on
    // opening.
    const ProcessResult bad =
        RunTool(QUINTREL_IINFO, {wood}, {{"QUINTREL_TDF_MEMORY_BUDGET", "lots"}});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE((bad.out + bad.err)
                  .find("QUINTREL_TDF_MEMORY_BUDGET: 'lots' is not a size from 1M to 1024T"),
              std::string::npos)
        << bad.out << bad.err;

    // Within the budget it is the usual image.
    const ProcessResult fits = RunTool(
        QUINTREL_OIIOTOOL, {"--iconfig", "tdf:memory-budget", "9M", "--iconfig", "tdf:width", "64",
                            "--iconfig", "tdf:height", "64", wood, "-o", scratch.File("fits.exr")});
    EXPECT_EQ(fits.exitCode, 0) << fits.out << fits.err;
}

}  // namespace
