// The images quintrel-render writes through OpenImageIO: formats and depths
// by extension and --depth, the attributes, and the extra outputs of --aov,
// read back with OpenImageIO.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/host/cli_runner.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kRender = QUINTREL_RENDER;
const std::string kProbe = QUINTREL_PROBE_SHADER;
const std::string kExamples = std::string(QUINTREL_EXAMPLES_DIR) + "/";

// A missing attribute gives the text (none), which makes a failed comparison readable. Numbers
// come back as text too, so the frame can be compared with "2".
std::string Attribute(const DecodedImage& image, const char* name) {
    const OIIO::ParamValue* value = image.attributes.find_pv(name);
    return value != nullptr ? value->get_string() : "(none)";
}

// The index of a channel by name, or -1.
int ChannelOf(const std::string& path, const std::string& name) {
    const std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
    if (!in) {
        // Fetching the error also clears it, so it does not stay pending in OpenImageIO for a
        // later call to pick up.
        OIIO::geterror();
        return -1;
    }
    return in->spec().channelindex(name);
}

ProcessResult Render(std::vector<std::string> arguments) {
    return RunProgram(kRender, arguments);
}

TEST(ImageOutputs, FormatFollowsTheExtensionAndDepthTheOption) {
    struct Case {
        const char* file;
        const char* depth;  // null: the format's default
        OIIO::TypeDesc format;
        int channels;
        bool keepsColorSpace;  // TIFF and JPEG files have no place for the tag
    };
    const Case cases[] = {
        {"a.png", nullptr, OIIO::TypeDesc::UINT8, 4, true},
        {"a.jpg", nullptr, OIIO::TypeDesc::UINT8, 3, false},  // JPEG holds no alpha
        {"a.tif", nullptr, OIIO::TypeDesc::UINT16, 4, false},
        {"a.exr", nullptr, OIIO::TypeDesc::HALF, 4, true},
        {"a.PNG", "16", OIIO::TypeDesc::UINT16, 4, true},
        {"a.tif", "float", OIIO::TypeDesc::FLOAT, 4, false},
        {"a.exr", "float", OIIO::TypeDesc::FLOAT, 4, true},
        {"a.tif", "8", OIIO::TypeDesc::UINT8, 4, false},
    };
    // Several cases share a file name, such as a.tif, so each gets a fresh directory and can only
    // read the picture it wrote itself. The a.PNG case shows that the extension's case does not
    // matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " depth " + (c.depth ? c.depth : "default"));
        ScratchDirectory scratch;
        std::vector<std::string> argv{
            "probe.tdf", "--library", kProbe, "--res", "8",
            "8",         "--source",  "3",    "-o",    scratch.File(c.file)};
        if (c.depth != nullptr) {
            argv.insert(argv.end(), {"--depth", c.depth});
        }
        const ProcessResult run = Render(argv);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const DecodedImage image = ReadImage(scratch.File(c.file));
        ASSERT_TRUE(image.valid) << image.error;
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.channels, c.channels);
        if (c.keepsColorSpace) {
            EXPECT_EQ(Attribute(image, "oiio:ColorSpace"), "Linear");
        }
    }
}

TEST(ImageOutputs, WriteFailuresGiveOneLineAndExitOne) {
    ScratchDirectory scratch;
    struct Case {
        std::string output;
        std::vector<std::string> more;
        // Only the beginning of the reason is fixed, because the text after the colon for a
        // missing folder depends on the system or the image library.
        std::string reasonStart;
    };
    const Case cases[] = {
        {scratch.File("no/such/folder/a.png"),
         {},
         "cannot write " + scratch.File("no/such/folder/a.png") + ": "},
        {scratch.File("a.png"),
         {"--depth", "float"},
         "cannot write " + scratch.File("a.png") + ": png files do not hold --depth float samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> argv{"probe.tdf", "--library", kProbe, "--res",
                                      "4",         "4",         "-o",   c.output};
        argv.insert(argv.end(), c.more.begin(), c.more.end());
        const ProcessResult run = Render(argv);
        EXPECT_EQ(run.exitCode, 1);
        // After the probe library's own two lines, one line of reason.
        const std::string probeLines = "info: probe: file probe.tdf\ninfo: probe: exit\n";
        // This has to be an assertion that stops the test: once it holds, err is at least as long
        // as probeLines, and the substr below cannot throw. It also fixes the order, with the
        // reason reported after the shader's exit.
        ASSERT_EQ(run.err.substr(0, probeLines.size()), probeLines);
        const std::string reason = run.err.substr(probeLines.size());
        const std::string prefix = "quintrel-render: " + c.reasonStart;
        EXPECT_EQ(reason.substr(0, prefix.size()), prefix) << reason;
        EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
        EXPECT_FALSE(std::filesystem::exists(c.output));
    }
}

// Floats go through a float file unchanged; the attributes record the render.
TEST(ImageOutputs, FloatExrHoldsTheShadersValuesAndTheRender) {
    ScratchDirectory scratch;
    const std::string file = scratch.File("t.exr");
    const ProcessResult run = Render({"probe.tdf", "--library", kProbe, "--res", "8", "8",
                                      "--source", "1", "--tweak-color", "t=0.1,0.7,0.123456",
                                      "--frame", "2", "--depth", "float", "-o", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const DecodedImage image = ReadImage(file);
    ASSERT_TRUE(image.valid) << image.error;
    ASSERT_EQ(image.channels, 4);
    // Exact equality works because the values stay 32-bit floats all the way to the file. In a
    // half file 0.1 would come back as about 0.0999756 and fail.
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{3, 5}}) {
        const float* pixel = image.Value(x, y);
        EXPECT_EQ(pixel[0], 0.1f);
        EXPECT_EQ(pixel[1], 0.7f);
        EXPECT_EQ(pixel[2], 0.123456f);
    }
    EXPECT_EQ(Attribute(image, "Software"), std::string("quintrel-render ") + QUINTREL_VERSION);
    // The file and tweaks attributes hold the text as it was given on the command line.
    EXPECT_EQ(Attribute(image, "quintrel:file"), "probe.tdf");
    EXPECT_EQ(Attribute(image, "quintrel:frame"), "2");
    EXPECT_EQ(Attribute(image, "quintrel:tweaks"), "t=0.1,0.7,0.123456");
    EXPECT_EQ(Attribute(image, "oiio:ColorSpace"), "Linear");
}

// A Shaded texture's outputs in one float EXR, each checked against a render
// that asks the shader for the same value as its colour.
TEST(ImageOutputs, ExrHoldsEveryOutputOfAShadedTexture) {
    ScratchDirectory scratch;
    const std::vector<std::string> common{kExamples + "wood.tdf",
                                          "--object",
                                          "plane",
                                          "--space",
                                          "object",
                                          "--res",
                                          "24",
                                          "24",
                                          "--depth",
                                          "float"};
    // Renders with the shared arguments plus its own and reads the picture back. It returns a
    // value, so it cannot use ASSERT macros, which return nothing; a failed run is recorded here,
    // and an unreadable picture stops the test at the validity check below.
    auto render = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> argv = common;
        argv.insert(argv.end(), more.begin(), more.end());
        argv.insert(argv.end(), {"-o", scratch.File(name)});
        const ProcessResult run = Render(argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadImage(scratch.File(name));
    };
    // One run asks for every output together; the four after it each ask the shader for one value
    // as the main colour. Object, space, size and depth are the same throughout, so pixels at
    // equal positions can be compared directly.
    const DecodedImage all =
        render("all.exr", {"--aov", "alpha,grey,normal,point,Glossiness,Color"});
    const DecodedImage glossiness = render("glossiness.exr", {"--source", "5"});
    const DecodedImage diffuse = render("diffuse.exr", {"--source", "3"});
    const DecodedImage bump = render("bump.exr", {"--source", "1"});
    const DecodedImage color = render("color.exr", {"--source", "0"});
    ASSERT_TRUE(all.valid && glossiness.valid && diffuse.valid && bump.valid && color.valid);
    EXPECT_EQ(Attribute(all, "quintrel:texture"), "Oak Plank");
    const std::string path = scratch.File("all.exr");
    auto channel = [&](const char* name) {
        const int index = ChannelOf(path, name);
        EXPECT_GE(index, 0) << name;
        return index;
    };
    // Channels are found by name because their place in the file is not the order of the --aov
    // list. The alpha output has no channel of its own but is the A of the main picture, which
    // makes 4 + 1 + 3 + 3 + 1 + 3 = 15.
    const int a = channel("A"), grey = channel("grey"), gloss = channel("Glossiness"),
              colorR = channel("Color.R"), nx = channel("normal.X"), nz = channel("normal.Z"),
              pz = channel("point.Z"), px = channel("point.X");
    ASSERT_EQ(all.channels, 15);  // R G B A, grey, 3 normal, 3 point, Glossiness, 3 Color
    // The plane's tangent frame in world space: object +X (turned by 30
    // degrees about Z), object +Y, and the normal +Z towards the eye.
    const float c = std::cos(float(M_PI) / 6.0f), s = std::sin(float(M_PI) / 6.0f);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const float* p = all.Value(x, y);
            // These must match exactly at each pixel, on the plane or off it, since both files
            // hold unrounded floats of the same value. Single values are read from the first
            // channel of their own render.
            EXPECT_EQ(p[gloss], glossiness.Value(x, y)[0]);
            EXPECT_EQ(p[grey], diffuse.Value(x, y)[0]);
            EXPECT_EQ(p[colorR], color.Value(x, y)[0]);
            if (p[a] == 1.0f && bump.Value(x, y)[2] != 0.0f) {  // on the plane
                const float* b = bump.Value(x, y);              // the bumped normal in world space
                // The normal output is in the tangent frame, so each component is the dot product
                // of the world normal with one axis: object +X is (c, s, 0) and object +Y is (-s,
                // c, 0). A world normal of (0.6, 0, 0.8) would give about (0.52, -0.3, 0.8).
                EXPECT_NEAR(p[nx], c * b[0] + s * b[1], 1e-5f);
                // Adding one to nx relies on normal.Y directly following normal.X in the file.
                EXPECT_NEAR(p[nx + 1], -s * b[0] + c * b[1], 1e-5f);
                EXPECT_NEAR(p[nz], b[2], 1e-5f);
                EXPECT_NEAR(p[pz], 0.0f, 1e-5f);  // the plane is z = 0 in object space
                EXPECT_LE(std::fabs(p[px]), 4.0f + 1e-4f);
            }
        }
    }
}

// clouds is a Color texture: nothing bumps the surface.
TEST(ImageOutputs, NormalOfATextureWithoutBumpPointsOut) {
    ScratchDirectory scratch;
    // The two formats carry extra outputs differently: PNG gets a file for each, with the output's
    // name before the extension, as in c.normal.png, while EXR keeps them as named channels of the
    // one file.
    for (const char* file : {"c.png", "c.exr"}) {
        SCOPED_TRACE(file);
        const ProcessResult run = Render({kExamples + "clouds.tdf", "--res", "16", "16", "--depth",
                                          std::string(file) == "c.png" ? "8" : "float", "--aov",
                                          "normal,grey", "-o", scratch.File(file)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const DecodedImage png = ReadImage(scratch.File("c.normal.png"));
    const DecodedImage exr = ReadImage(scratch.File("c.exr"));
    ASSERT_TRUE(png.valid) << png.error;
    ASSERT_TRUE(exr.valid) << exr.error;
    EXPECT_EQ(png.channels, 3);
    EXPECT_EQ(Attribute(png, "quintrel:output"), "normal");
    EXPECT_TRUE(std::filesystem::exists(scratch.File("c.grey.png")));
    const int nx = ChannelOf(scratch.File("c.exr"), "normal.X");
    ASSERT_GE(nx, 0);
    // Eight-bit normals map -1 to 1 onto 0 to 255. A component of 0 becomes 127.5, rounded to 128,
    // and a component of 1 becomes 255, so an unbumped normal reads 128, 128, 255.
    const uint8_t* centre = png.Pixel(8, 8);
    EXPECT_EQ(centre[0], 128);
    EXPECT_EQ(centre[1], 128);
    EXPECT_EQ(centre[2], 255);
    // The float file keeps the components unscaled, so the same normal is (0, 0, 1) here.
    const float* n = exr.Value(8, 8) + nx;
    EXPECT_NEAR(n[0], 0.0f, 1e-6f);
    EXPECT_NEAR(n[1], 0.0f, 1e-6f);
    EXPECT_NEAR(n[2], 1.0f, 1e-6f);
}

TEST(ImageOutputs, OutputsTheTextureDoesNotHaveAreRefused) {
    struct Case {
        const char* texture;
        const char* outputs;
        const char* reason;
    };
    const Case cases[] = {
        {"clouds.tdf", "Glossiness",
         "no Glossiness output: it is an attribute of Shaded textures, and this is a Color "
         "texture"},
        {"wood.tdf", "normal,height",
         "no height output: the shader's parameters do not reach the bump height of a Shaded "
         "texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputs);
        ScratchDirectory scratch;
        // The second case also asks for normal, which a Shaded texture does have, yet the one
        // output it lacks refuses the whole run.
        const ProcessResult run = Render({kExamples + c.texture, "--res", "4", "4", "--aov",
                                          c.outputs, "-o", scratch.File("x.png")});
        EXPECT_EQ(run.exitCode, 1);
        // The complete error text is compared, so the refusal has to be the only thing printed
        // there, with no engine message before or after it.
        EXPECT_EQ(run.err, std::string("quintrel-render: ") + c.reason + "\n");
        // The main picture is not written either, although the refusal concerns only an extra
        // output.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("x.png")));
    }
}

}  // namespace
