// quintrel-render's two looks from the command line: --look shader gives
// the pixels quintrel-render gave before the pbr look existed (the files in
// tests/data/host/shader_look were written by that program), and --look pbr
// writes scene-linear floats and view-transformed 8-bit files lit by the
// environment it is given.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/cli_runner.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kExamples = std::string(QUINTREL_EXAMPLES_DIR) + "/";
const std::string kReferences = std::string(QUINTREL_TEST_DATA_DIR) + "/host/shader_look/";

ProcessResult Render(std::vector<std::string> arguments) {
    return RunProgram(QUINTREL_RENDER, arguments);
}

TEST(LookCli, ShaderLookGivesTodaysPixelsBitForBit) {
    const struct {
        const char* reference;
        std::vector<std::string> arguments;
    } cases[] = {
        {"car_paint.exr",
         {"car_paint.tdf", "--samples", "2", "--aov", "normal,Glossiness", "--depth", "float"}},
        {"wood_plane.exr", {"wood.tdf", "--samples", "2", "--object", "plane", "--depth", "float"}},
        {"clouds.exr", {"clouds.tdf", "--aov", "alpha,grey", "--depth", "float"}},
        {"marble.png", {"marble.tdf"}},
    };
    ScratchDirectory scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::string out = scratch.File(c.reference);
        std::vector<std::string> arguments = c.arguments;
        arguments[0] = kExamples + arguments[0];
        arguments.insert(arguments.end(), {"--res", "48", "48", "--look", "shader", "-o", out});
        const ProcessResult result = Render(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const DecodedImage got = ReadImage(out);
        const DecodedImage want = ReadImage(kReferences + c.reference);
        ASSERT_TRUE(got.valid && want.valid) << got.error << want.error;
        ASSERT_EQ(got.channels, want.channels);
        EXPECT_TRUE(got.pixels == want.pixels);
        EXPECT_EQ(got.attributes.get_string("oiio:ColorSpace"), "Linear");
    }
}

// Writes an environment of one radiance.
void WriteEnvironment(const std::string& path, float radiance, int width = 16, int height = 8) {
    std::vector<float> pixels(static_cast<size_t>(width) * height * 3, radiance);
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    OIIO::ImageSpec spec(width, height, 3, OIIO::TypeDesc::FLOAT);
    ASSERT_TRUE(out->open(path, spec));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
    ASSERT_TRUE(out->close());
}

// Light adds up: the same render under twice the light (a brighter file or
// --environment-intensity 2) is twice as bright on a texture that does not
// glow, and the 8-bit file of a render is the view transform of its floats.
TEST(LookCli, PbrLookIsLinearInTheEnvironmentAndViewTransformedInEightBits) {
    ScratchDirectory scratch;
    WriteEnvironment(scratch.File("one.exr"), 1.0f);
    WriteEnvironment(scratch.File("two.exr"), 2.0f);
    const std::vector<std::string> common = {
        kExamples + "clouds.tdf", "--res", "24", "24", "--look", "pbr", "--depth", "float"};
    const auto render = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.insert(arguments.end(), {"-o", scratch.File(out)});
        const ProcessResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadImage(scratch.File(out));
    };
    const DecodedImage one = render("one_light.exr", {"--environment", scratch.File("one.exr")});
    const DecodedImage two = render("two_light.exr", {"--environment", scratch.File("two.exr")});
    const DecodedImage scaled = render(
        "scaled.exr", {"--environment", scratch.File("one.exr"), "--environment-intensity", "2"});
    ASSERT_TRUE(one.valid && two.valid && scaled.valid);
    EXPECT_EQ(one.attributes.get_string("oiio:ColorSpace"), "Linear");
    // The centre of the sphere, and a corner that shows the backdrop.
    const float* centre = one.Value(12, 12);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0.1f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(two.Value(12, 12)[c], 2.0f * centre[c], 1e-5f * centre[c]);
        EXPECT_NEAR(scaled.Value(12, 12)[c], 2.0f * centre[c], 1e-5f * centre[c]);
        EXPECT_EQ(two.Value(0, 0)[c], one.Value(0, 0)[c]);
    }

    const std::string png = scratch.File("one_light.png");
    const ProcessResult result =
        Render({kExamples + "clouds.tdf", "--res", "24", "24", "--look", "pbr", "--environment",
                scratch.File("one.exr"), "-o", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedImage screen = ReadImage(png);
    ASSERT_TRUE(screen.valid);
    EXPECT_EQ(screen.attributes.get_string("oiio:ColorSpace"), "sRGB");
    EXPECT_EQ(screen.attributes.get_string("quintrel:viewTransform"), "filmic (ACES fit) to sRGB");
    // The backdrop is the shader look's: 0.2, 0.2, 0.25 on the screen.
    EXPECT_EQ(screen.Pixel(0, 0)[0], 51);
    EXPECT_EQ(screen.Pixel(0, 0)[2], 64);
    // Brighter light is brighter on the screen, and never clipped to white.
    EXPECT_GT(screen.Pixel(12, 12)[1], 0);
    EXPECT_LT(screen.Pixel(12, 12)[1], 255);
}

// Through the shader library: a white texture that absorbs nothing shows
// the uniform light it stands in (the white furnace on a sphere), and a
// polished gold sphere seen head-on reflects its colour, the file's 255,
// 195, 86 decoded from sRGB, as a metal's reflectance at normal incidence.
TEST(LookCli, PbrLookShadesTheTexturesAttributes) {
    ScratchDirectory scratch;
    WriteEnvironment(scratch.File("one.exr"), 1.0f);
    const auto render = [&](const std::string& texture) {
        const std::string out = scratch.File(texture + ".exr");
        const ProcessResult result =
            Render({std::string(QUINTREL_TEST_DATA_DIR) + "/host/looks/" + texture + ".tdf",
                    "--res", "64", "64", "--samples", "4", "--look", "pbr", "--environment",
                    scratch.File("one.exr"), "--depth", "float", "-o", out});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadImage(out);
    };
    const DecodedImage white = render("white_furnace");
    ASSERT_TRUE(white.valid);
    double sum = 0.0;
    int count = 0;
    for (int y = 22; y < 42; ++y) {
        for (int x = 22; x < 42; ++x) {
            const float* p = white.Value(x, y);
            EXPECT_NEAR(p[1], 1.0f, 0.2f) << x << " " << y;
            sum += p[0] + p[1] + p[2];
            count += 3;
        }
    }
    EXPECT_NEAR(sum / count, 1.0, 0.01);

    const DecodedImage gold = render("gold");
    ASSERT_TRUE(gold.valid);
    // The middle 4 x 4 pixels, all within 2 degrees of head-on.
    double centre[3] = {0.0, 0.0, 0.0};
    for (int y = 30; y < 34; ++y) {
        for (int x = 30; x < 34; ++x) {
            for (int c = 0; c < 3; ++c) {
                centre[c] += gold.Value(x, y)[c] / 16.0;
            }
        }
    }
    EXPECT_NEAR(centre[0], 1.0, 0.015);
    EXPECT_NEAR(centre[1], 0.5457, 0.008);
    EXPECT_NEAR(centre[2], 0.0931, 0.0015);
}

// The pbr look's random numbers come from the raster position and the
// point: the picture does not depend on the threads, and a region of it is
// that part of the whole.
TEST(LookCli, PbrLookIsTheSameForEveryThreadCountAndRegion) {
    ScratchDirectory scratch;
    const auto render = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> arguments = {
            std::string(QUINTREL_TEST_DATA_DIR) + "/host/looks/brushed_steel.tdf",
            "--res",
            "40",
            "40",
            "--samples",
            "2",
            "--look",
            "pbr",
            "--depth",
            "float",
            "-o",
            scratch.File(name)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ProcessResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadImage(scratch.File(name));
    };
    const DecodedImage one = render("one.exr", {"-t", "1"});
    const DecodedImage many = render("many.exr", {"-t", "5"});
    const DecodedImage part = render("part.exr", {"--region", "10", "12", "30", "25"});
    ASSERT_TRUE(one.valid && many.valid && part.valid);
    EXPECT_TRUE(one.pixels == many.pixels);
    ASSERT_EQ(part.width, 20);
    ASSERT_EQ(part.height, 13);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(part.Value(x, y)[c], one.Value(x + 10, y + 12)[c]) << x << " " << y;
            }
        }
    }
}

// --ground: a floor under the sphere that shows the backdrop where it is
// open to the sky, and darkens it where the sphere stands in the light.
TEST(LookCli, GroundCatchesTheSpheresShadow) {
    ScratchDirectory scratch;
    const auto render = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> arguments = {
            std::string(QUINTREL_TEST_DATA_DIR) + "/host/looks/red_lacquer.tdf",
            "--res",
            "320",
            "240",
            "--samples",
            "2",
            "--look",
            "pbr",
            "--depth",
            "float",
            "-o",
            scratch.File(name)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ProcessResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadImage(scratch.File(name));
    };
    const DecodedImage bare = render("bare.exr", {});
    const DecodedImage ground = render("ground.exr", {"--ground"});
    ASSERT_TRUE(bare.valid && ground.valid);
    const float backdrop = bare.Value(5, 5)[1];
    // Above the horizon and beside the sphere nothing changes; just below
    // the sphere's foot the floor is in its shadow.
    EXPECT_EQ(ground.Value(5, 5)[1], backdrop);
    EXPECT_EQ(bare.Value(160, 220)[1], backdrop);
    EXPECT_LT(ground.Value(160, 220)[1], 0.5f * backdrop);
    // Far off, the floor is open to the whole sky: the backdrop itself.
    EXPECT_NEAR(ground.Value(300, 150)[1], backdrop, 0.02f * backdrop);
    // The sphere itself is lit as without the floor.
    EXPECT_EQ(ground.Value(160, 120)[1], bare.Value(160, 120)[1]);
}

// On a model the meshes are in each other's light: under a uniform sky the
// white floor far in front of the cube gets nearly all of it, and the floor
// where it meets the cube's side about half (the cube hides the rest).
TEST(LookCli, PbrLookOnAModelIsOccludedByItsMeshes) {
    ScratchDirectory scratch;
    WriteEnvironment(scratch.File("one.exr"), 1.0f);
    const std::string out = scratch.File("cube.exr");
    const ProcessResult result =
        Render({std::string(QUINTREL_TEST_DATA_DIR) + "/host/looks/white_furnace.tdf", "--scene",
                std::string(QUINTREL_TEST_DATA_DIR) + "/host/cube_on_floor.gltf", "--res", "200",
                "150", "--samples", "3", "--look", "pbr", "--environment", scratch.File("one.exr"),
                "--depth", "float", "-o", out});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedImage image = ReadImage(out);
    ASSERT_TRUE(image.valid);
    const auto mean = [&](int x0, int y0) {
        double sum = 0.0;
        for (int y = y0; y < y0 + 6; ++y) {
            for (int x = x0; x < x0 + 6; ++x) {
                sum += image.Value(x, y)[1] / 36.0;
            }
        }
        return sum;
    };
    EXPECT_GT(mean(47, 122), 0.8);          // the floor in front
    EXPECT_NEAR(mean(122, 97), 0.5, 0.15);  // the floor by the cube's side
    EXPECT_LT(mean(122, 97), 0.7 * mean(47, 122));
}

TEST(LookCli, BadLookOptionsAreRefusedWithOneLine) {
    ScratchDirectory scratch;
    WriteEnvironment(scratch.File("wide.exr"), 1.0f, 8193, 2);
    const std::string out = scratch.File("x.png");
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--look", "phong"}, 2, "phong"},
        {{"--look", "pbr", "--environment", scratch.File("missing.exr")}, 1, "missing.exr"},
        {{"--look", "pbr", "--environment-intensity", "-1"}, 2, "below 0"},
        {{"--look", "pbr", "--environment", scratch.File("wide.exr")}, 1, "8192 pixels a side"},
        {{"--environment-rotate", "30"}, 2, "--environment-rotate: needs --look pbr"},
        {{"--look", "shader", "--shader-lights"}, 2, "--shader-lights: needs --look pbr"},
        {{"--ground"}, 2, "--ground: needs --look pbr"},
        {{"--look", "pbr", "--ground", "--scene",
          std::string(QUINTREL_TEST_DATA_DIR) + "/host/cube_on_floor.gltf"},
         2,
         "--ground and --scene cannot be used together"},
        {{"--look", "pbr", "--scene",
          std::string(QUINTREL_TEST_DATA_DIR) + "/host/cube_on_floor.gltf", "--bake", "floor"},
         2,
         "--look pbr and --bake cannot be used together"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {
            kExamples + "clouds.tdf", "--res", "8", "8", "-o", out};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

}  // namespace
