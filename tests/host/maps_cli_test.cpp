// quintrel-render --maps, run as a program: a bake writes every map, colour
// maps are sRGB-encoded and data maps are not, the normal map's convention,
// and the options' errors.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"
#include "tests/host/test_meshes.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// Runs the renderer as a child process and judges it by its exit code, its standard error and the
// images it leaves in a scratch directory. The tests that render build an argument list, run it
// through RunProgram, then decode the output with ReadImage and compare texels. Where a test needs
// exact linear values, it takes them from an EXR, whose channels it finds by name through
// ChannelNames. The last test renders nothing it reads back and looks only at how bad options are
// refused. The program and its data come from paths fixed at build time.
const std::string kRender = QUINTREL_RENDER;
const std::string kData = QUINTREL_TEST_DATA_DIR;
const std::string kLacquer = kData + "/host/looks/red_lacquer.tdf";
const std::string kGold = kData + "/host/looks/gold.tdf";
const std::string kBumpBricks = kData + "/python/bump_bricks_root.tdf";

// The array drives the per-map checks and the string below it is what the program is given, so the
// two must name the same maps. A map only in the array fails when its PNG is read.
const char* const kAllMaps[] = {"basecolor", "metallic", "roughness", "normal", "height",
                                "emission",  "opacity",  "specular",  "coat",   "coat_roughness"};
constexpr const char kAllMapList[] =
    "basecolor,metallic,roughness,normal,height,emission,opacity,specular,coat,coat_roughness";

// The standard sRGB curve, straight near black and a power above it: linear 0.5 becomes about
// 0.735, or 187.5 of 255. The clamp comes first because an 8-bit file cannot hold values outside 0
// to 1.
double SrgbEncode(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// An untagged file gives "(none)", so a comparison with the expected name fails with a readable
// message and no null is followed.
std::string ColorSpace(const DecodedImage& image) {
    const OIIO::ParamValue* tag = image.attributes.find_pv("oiio:ColorSpace");
    return tag != nullptr ? tag->get_string() : std::string("(none)");
}

// A file that does not open gives an empty list, which makes a later search for a channel fail
// instead of reading through a null pointer.
std::vector<std::string> ChannelNames(const std::string& path) {
    const std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
    return in ? in->spec().channelnames : std::vector<std::string>{};
}

// A plane whose UVs cover the unit square, baked at size x size.
std::string FlatModel(ScratchDirectory& scratch) {
    const std::string model = scratch.File("flat.obj");
    // The mesh's name is the one the test passes to --bake, so both must change together.
    host_test::WriteObj(model, {host_test::Plane("flat", 1.0)});
    return model;
}

// Bakes one material twice: to PNG, which gives a file per map, and to a float EXR, which holds
// all maps as named channels. The EXR is the reference; each PNG texel must equal the EXR value
// after the encoding its kind of map calls for.
TEST(Maps, BakeWritesEveryMapEncodedAsItsKindAsks) {
    ScratchDirectory scratch;
    const std::string model = FlatModel(scratch);
    const std::vector<std::string> common{kLacquer, "--scene", model, "--bake", "flat",
                                          "--res",  "16",      "16",  "--maps", kAllMapList};
    // Both runs start from a copy of the same arguments, so only the output and the depth differ
    // and their texels can be compared.
    std::vector<std::string> png = common;
    png.insert(png.end(), {"-o", scratch.File("lacquer.png")});
    const ProcessResult run = RunProgram(kRender, png);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A Shaded texture's height is out of reach, and says so once.
    EXPECT_NE(run.err.find("its height map is 0"), std::string::npos) << run.err;
    std::vector<std::string> exr = common;
    exr.insert(exr.end(), {"-o", scratch.File("lacquer.exr"), "--depth", "float"});
    ASSERT_EQ(RunProgram(kRender, exr).exitCode, 0);
    const DecodedImage linear = ReadImage(scratch.File("lacquer.exr"));
    ASSERT_TRUE(linear.valid) << linear.error;
    EXPECT_EQ(ColorSpace(linear), "Linear");
    // Ten maps make 16 channels: basecolor, emission and normal have three each, and the other
    // seven have one.
    ASSERT_EQ(linear.channels, 16);
    const std::vector<std::string> all = ChannelNames(scratch.File("lacquer.exr"));

    for (const char* map : kAllMaps) {
        SCOPED_TRACE(map);
        const DecodedImage image = ReadImage(scratch.File(std::string("lacquer_") + map + ".png"));
        ASSERT_TRUE(image.valid) << image.error;
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.format, OIIO::TypeDesc::UINT8);
        // Only these two maps hold colours. The normal map also has three channels, but it is data
        // and must stay Raw.
        const bool color = std::string(map) == "basecolor" || std::string(map) == "emission";
        EXPECT_EQ(ColorSpace(image), color ? "sRGB" : "Raw");
        // The same texel of the float file, by the map's channel names.
        const int components = image.channels;
        // The channel suffixes below have three letters, so a map with any other count stops the
        // test here.
        ASSERT_TRUE(components == 1 || components == 3);
        for (int c = 0; c < components; ++c) {
            // A one-channel map's channel has the map's bare name; the others add a suffix, so c =
            // 1 gives "basecolor.G" or "normal.Y".
            std::string name = map;
            if (components == 3) {
                name += std::string(".") + (std::string(map) == "normal" ? "XYZ"[c] : "RGB"[c]);
            }
            // The search is by name because the order of channels in the EXR need not be the order
            // on the command line. Without a match the index stays -1, and the assertion after the
            // loop stops before it is used.
            int channel = -1;
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i] == name) {
                    channel = static_cast<int>(i);
                }
            }
            ASSERT_GE(channel, 0) << name;
            const double value = linear.Value(8, 8)[channel];
            double expected = value;
            if (color) {
                expected = SrgbEncode(value);
            } else if (std::string(map) == "normal") {
                // Normal components run from -1 to 1 and are moved into 0 to 1 for the PNG: 0
                // becomes 0.5 and 1 stays 1.
                expected = value * 0.5 + 0.5;
            }
            // Rounding to 8 bits can be off by half a step, 0.5 / 255; the extra tenth leaves room
            // for floating-point error.
            EXPECT_NEAR(image.Value(8, 8)[c], expected, 0.6 / 255.0) << name;
        }
    }
    // The lacquer as its file gives it: a red of (170, 20, 15), no metal, a
    // full clear coat, opaque, no light of its own, and a flat normal.
    const DecodedImage base = ReadImage(scratch.File("lacquer_basecolor.png"));
    EXPECT_EQ(base.Pixel(3, 3)[0], 170);
    EXPECT_EQ(base.Pixel(3, 3)[1], 20);
    EXPECT_EQ(base.Pixel(3, 3)[2], 15);
    EXPECT_EQ(ReadImage(scratch.File("lacquer_metallic.png")).Pixel(3, 3)[0], 0);
    EXPECT_EQ(ReadImage(scratch.File("lacquer_coat.png")).Pixel(3, 3)[0], 255);
    EXPECT_EQ(ReadImage(scratch.File("lacquer_opacity.png")).Pixel(3, 3)[0], 255);
    EXPECT_EQ(ReadImage(scratch.File("lacquer_emission.png")).Pixel(3, 3)[0], 0);
    const DecodedImage normal = ReadImage(scratch.File("lacquer_normal.png"));
    // Steps of 5 visit 0, 5, 10 and 15, so the edges are sampled as well as the inside. A flat
    // normal (0, 0, 1) is stored as 127.5 rounded up to 128, twice, and 255.
    for (int y = 0; y < 16; y += 5) {
        for (int x = 0; x < 16; x += 5) {
            EXPECT_EQ(normal.Pixel(x, y)[0], 128);
            EXPECT_EQ(normal.Pixel(x, y)[1], 128);
            EXPECT_EQ(normal.Pixel(x, y)[2], 255);
        }
    }
}

// Neither run gives --depth, so this also pins the default of 16 bits for TIFF. The same base
// colour must come back sRGB-encoded from the TIFF and linear from the EXR.
TEST(Maps, SixteenBitColourMapsAreEncodedAndFloatOnesLinear) {
    ScratchDirectory scratch;
    const std::vector<std::string> common{kGold, "--object", "plane",  "--res",
                                          "8",   "8",        "--maps", "basecolor,metallic"};
    std::vector<std::string> tiff = common;
    tiff.insert(tiff.end(), {"-o", scratch.File("gold.tif")});
    ASSERT_EQ(RunProgram(kRender, tiff).exitCode, 0);
    std::vector<std::string> half = common;
    half.insert(half.end(), {"-o", scratch.File("gold.exr")});
    ASSERT_EQ(RunProgram(kRender, half).exitCode, 0);
    const DecodedImage encoded = ReadImage(scratch.File("gold_basecolor.tif"));
    ASSERT_TRUE(encoded.valid) << encoded.error;
    EXPECT_EQ(encoded.format, OIIO::TypeDesc::UINT16);
    EXPECT_EQ(ColorSpace(encoded), "sRGB");
    // The gold of the file, (255, 195, 86), back as it was given.
    EXPECT_NEAR(encoded.Value(4, 4)[1], 195.0 / 255.0, 1e-4);
    const DecodedImage linear = ReadImage(scratch.File("gold.exr"));
    ASSERT_TRUE(linear.valid) << linear.error;
    const std::vector<std::string> names = ChannelNames(scratch.File("gold.exr"));
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "basecolor.G") {
            // The inverse of SrgbEncode's power branch, which applies because 195 / 255 is about
            // 0.765, far above the straight part. The linear value is about 0.546.
            EXPECT_NEAR(linear.Value(4, 4)[i], std::pow((195.0 / 255.0 + 0.055) / 1.055, 2.4),
                        2e-3);
        }
        if (names[i] == "metallic") {
            EXPECT_EQ(linear.Value(4, 4)[i], 1.0f);
        }
    }
}

// Renders the same bumpy material under both conventions and compares the float files texel by
// texel.
TEST(Maps, DirectXConventionFlipsGreenOnly) {
    ScratchDirectory scratch;
    // The output is named after the convention, so the second run does not overwrite the first.
    // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; validity is asserted after both calls instead.
    auto normals = [&](const char* convention) {
        const std::string out = scratch.File(std::string(convention) + ".exr");
        const ProcessResult run =
            RunProgram(kRender, {kBumpBricks, "--object", "plane", "--res", "48", "48", "--maps",
                                 "normal,height", "--normal-convention", convention, "--depth",
                                 "float", "-o", out});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Unlike the lacquer, this material has a height the program can reach, so no warning is
        // expected.
        EXPECT_EQ(run.err, "");
        return ReadImage(out);
    };
    const DecodedImage gl = normals("opengl");
    const DecodedImage dx = normals("directx");
    ASSERT_TRUE(gl.valid && dx.valid);
    ASSERT_EQ(gl.channels, 4);  // height, then normal X, Y, Z
    const std::vector<std::string> names = ChannelNames(scratch.File("opengl.exr"));
    // The loop below indexes channels by number, so this order has to hold first: 0 is height and
    // 1 to 3 are the normal.
    ASSERT_EQ(names, (std::vector<std::string>{"height", "normal.X", "normal.Y", "normal.Z"}));
    int tilted = 0;
    double lowest = 1.0;
    double highest = 0.0;
    for (int y = 0; y < gl.height; ++y) {
        for (int x = 0; x < gl.width; ++x) {
            const float* a = gl.Value(x, y);
            const float* b = dx.Value(x, y);
            EXPECT_EQ(a[1], b[1]);
            // Exact equality works because negating a float loses nothing, and a zero equals its
            // negative.
            EXPECT_EQ(a[2], -b[2]);
            EXPECT_EQ(a[3], b[3]);
            // Counts texels whose Y clearly leans. If Y were 0 everywhere, the flip check above
            // would pass without showing anything.
            tilted += std::abs(a[2]) > 0.05 ? 1 : 0;
            lowest = std::min(lowest, double(a[0]));
            highest = std::max(highest, double(a[0]));
        }
    }
    // The bricks' relief is in both the normal and the height.
    EXPECT_GT(tilted, 20);
    EXPECT_GT(highest - lowest, 0.5);
}

// Bakes only the floor, while the cube standing on it still has to block the sky.
TEST(Maps, AmbientOcclusionSeesTheModel) {
    ScratchDirectory scratch;
    const std::string model = kData + "/host/cube_on_floor.gltf";
    const ProcessResult run =
        RunProgram(kRender, {kGold, "--scene", model, "--bake", "floor", "--res", "32", "32",
                             "--maps", "ao", "-o", scratch.File("floor.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const DecodedImage ao = ReadImage(scratch.File("floor_ao.png"));
    ASSERT_TRUE(ao.valid) << ao.error;
    EXPECT_EQ(ColorSpace(ao), "Raw");
    // Under the cube the floor sees nothing; at its corners nearly the
    // whole sky, and less beside the cube than far from it.
    EXPECT_EQ(ao.Pixel(16, 16)[0], 0);
    // 230 of 255 is about 0.9: the cube may hide a little of the sky even from the corners.
    EXPECT_GT(ao.Pixel(1, 1)[0], 230);
    EXPECT_GT(ao.Pixel(30, 30)[0], 230);
    // Both texels are in column 16; row 11 is close to the cube and row 1 is near the floor's
    // edge.
    EXPECT_LT(ao.Pixel(16, 11)[0], ao.Pixel(16, 1)[0]);
}

// Each case must exit with 2 and print a single line containing its message. The case "pbr,normal"
// counts as a repeat because pbr stands for a set that already includes normal.
TEST(Maps, OptionErrors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } kCases[] = {
        {{"--maps", "basecolor,gloss"}, "'gloss' is not a map"},
        {{"--maps", "pbr,normal"}, "the map normal is named twice"},
        {{"--maps", "basecolor,,normal"}, "empty map name"},
        {{"--normal-convention", "directx"}, "--normal-convention: needs --maps"},
        {{"--maps", "pbr", "--normal-convention", "up"}, "is not opengl or directx"},
        {{"--maps", "pbr", "--aov", "normal"}, "cannot be used together"},
        {{"--maps", "pbr", "--look", "pbr"}, "cannot be used together"},
        {{"--maps", "basecolor,ao", "--object", "plane"}, "the ao map needs a model (--scene)"},
    };
    for (const auto& test : kCases) {
        // A valid material comes first, so the options under test are what the program objects to.
        std::vector<std::string> arguments{kGold};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult run = RunProgram(kRender, arguments);
        EXPECT_EQ(run.exitCode, 2) << test.message;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        // Exactly one newline means the error is one line, with nothing printed before or after
        // it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
