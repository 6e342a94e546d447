// quintrel-render on models (--scene) and bakes (--bake), run as a program:
// the sphere of the scene path against --object sphere, a mesh without UVs,
// parts of an image against the whole, and a mesh with its own texture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/host/cli_runner.h"
#include "tests/host/test_meshes.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// Both paths are string macros that the build must define. The examples directory supplies
// wood.tdf, which most runs here shade with, and clouds.tdf for the normal output.
const std::string kRender = QUINTREL_RENDER;
const std::string kExamples = QUINTREL_EXAMPLES_DIR;

// Puts the wood texture in front as the main texture. The list is taken by value, so the insertion
// does not reach the caller's options, which several tests use again for the next run.
ProcessResult Render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kExamples + "/wood.tdf");
    return RunProgram(kRender, arguments);
}

// Runs to success and reads the result back. The exit status is checked with EXPECT because a
// fatal assertion needs a function returning void; after a failed run the code therefore goes on,
// and callers check valid themselves. With quiet set, a single warning on the error stream fails
// the test too.
DecodedImage Rendered(const std::vector<std::string>& arguments, const std::string& output,
                      bool quiet = true) {
    std::vector<std::string> all = arguments;
    all.push_back("-o");
    all.push_back(output);
    const ProcessResult run = Render(all);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (quiet) {
        EXPECT_EQ(run.err, "");
    }
    return ReadImage(output);
}

// Pastes part's values at (x0, y0) into whole, which must hold it.
void Paste(const DecodedImage& part, int x0, int y0, DecodedImage& whole) {
    // A fatal assertion here leaves Paste but not the test that called it. The part then stays
    // unpasted, and the caller's comparison with the whole image fails as well.
    ASSERT_TRUE(part.valid) << part.error;
    ASSERT_EQ(part.channels, whole.channels);
    // The copy below writes through a plain pointer, so these two checks are what keeps it inside
    // the pixels of whole.
    ASSERT_LE(x0 + part.width, whole.width);
    ASSERT_LE(y0 + part.height, whole.height);
    const auto channels = static_cast<size_t>(part.channels);
    for (int y = 0; y < part.height; ++y) {
        // Copies one row at a time, as the rows of whole are longer than those of the part. For a
        // whole 45 wide and a part at (21, 17), the first row starts at value (17 * 45 + 21) *
        // channels, which is 786 * channels. The index is computed as size_t, so large images do
        // not overflow int.
        std::copy(part.Value(0, y), part.Value(0, y) + channels * part.width,
                  &whole.pixels[(size_t(y0 + y) * whole.width + x0) * channels]);
    }
}

// Bit for bit, NaN included.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    // Comparing floats with == would call two equal NaNs different and 0 and -0 the same;
    // comparing bytes does neither. The sizes are compared first so that memcmp does not read past
    // the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(SceneRender, SphereMatchesTheBuiltInSphere) {
    ScratchDirectory scratch;
    // The built-in sphere's placement: radius 2 in object space, turned by
    // 30 degrees about Z and scaled by 0.5; the eye at (0, 0, 4).
    const std::string model = scratch.File("sphere.gltf");
    // Radius 2 scaled by 0.5 gives the unit sphere, while object space still sees a radius of 2.
    // The camera's angle of 2 * atan(1/3) matches the built-in view, so both images cast the same
    // rays.
    host_test::WriteGltf(
        model, {host_test::UvSphere("ball", 2.0, 768, 384)},
        {host_test::GltfRotateZScale(30.0, 0.5)},
        host_test::GltfCamera{2.0 * std::atan(1.0 / 3.0), 1.0, host_test::GltfTranslate(0, 0, 4)});
    // The two spaces test different things: with "object" the hit point has to be taken back
    // through the node's turn and scale before it is shaded.
    for (const char* space : {"internal", "object"}) {
        SCOPED_TRACE(space);
        const std::vector<std::string> common{"--res", "64", "64", "--space", space};
        std::vector<std::string> scene = common;
        scene.insert(scene.end(), {"--scene", model});
        std::vector<std::string> sphere = common;
        sphere.insert(sphere.end(), {"--object", "sphere"});
        const DecodedImage mesh = Rendered(scene, scratch.File("mesh.png"));
        const DecodedImage exact = Rendered(sphere, scratch.File("exact.png"));
        ASSERT_TRUE(mesh.valid && exact.valid);
        int worst = 0;
        for (size_t i = 0; i < mesh.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(mesh.rgba[i]) - int(exact.rgba[i])));
        }
        // A mesh has flat triangles where the sphere is curved, so a small difference is allowed.
        // The largest one counts, not the average, so a single displaced pixel is enough to fail.
        EXPECT_LE(worst, 2) << "largest difference of a channel, of 255";
    }
}

TEST(SceneRender, MeshWithoutUvsIsRefused) {
    ScratchDirectory scratch;
    const std::string model = scratch.File("flat.obj");
    host_test::TestMesh flat = host_test::Plane("flat", 1.0);
    // Without the UVs the mesh could still be rendered in a view, but a bake has no place in the
    // image to put its points.
    flat.uvs.clear();
    host_test::WriteObj(model, {flat});
    const ProcessResult run =
        Render({"--scene", model, "--bake", "flat", "-o", scratch.File("out.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quintrel-render: mesh 'flat' has no UVs to bake into\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(scratch.File("out.png")));

    // The same file with a name it does not contain. The message lists the names that would have
    // worked, and the UV complaint must not appear, since no mesh was found to examine.
    const ProcessResult unknown =
        Render({"--scene", model, "--bake", "round", "-o", scratch.File("out.png")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err,
              "quintrel-render: no mesh called 'round' in " + model + " (its meshes: flat)\n");
}

TEST(SceneRender, PartsPutTogetherAreTheWhole) {
    ScratchDirectory scratch;
    const std::string model = scratch.File("cube.gltf");
    host_test::WriteGltf(model, {host_test::AtlasCube("box")}, {}, std::nullopt);
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    // Float files with extra outputs: every channel of every pixel counts.
    const Case cases[] = {
        {"view",
         {"--scene", model, "--res", "45", "37", "--samples", "2", "--aov", "normal,point",
          "--depth", "float"}},
        {"bake",
         {"--scene", model, "--bake", "box", "--res", "48", "40", "--padding", "5", "--aov",
          "alpha,normal", "--depth", "float"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const DecodedImage whole = Rendered(k.options, scratch.File("whole.exr"));
        ASSERT_TRUE(whole.valid) << whole.error;
        // More than RGBA proves that the extra outputs are in the file; otherwise the comparisons
        // below would cover just the colour.
        ASSERT_GT(whole.channels, 4);
        // Four regions cut at an odd place, and three bands of rows.
        DecodedImage regions = whole;
        // The copy supplies size and channels but also the right answer, so it is wiped first. A
        // pixel that no region writes keeps -1 in its channels and shows up as a difference.
        std::fill(regions.pixels.begin(), regions.pixels.end(), -1.0f);
        const int cx = 21;
        const int cy = 17;
        // The cut positions across and down, ends included. Region i takes column i % 2 and row i
        // / 2; for the 45 x 37 view region 0 runs from (0, 0) to (21, 17) and region 3 from (21,
        // 17) to (45, 37). The end corner is exclusive, so neighbours share no pixel.
        const int x[3] = {0, cx, whole.width};
        const int y[3] = {0, cy, whole.height};
        for (int i = 0; i < 4; ++i) {
            std::vector<std::string> options = k.options;
            const int x0 = x[i % 2], y0 = y[i / 2];
            options.insert(options.end(),
                           {"--region", std::to_string(x0), std::to_string(y0),
                            std::to_string(x[i % 2 + 1]), std::to_string(y[i / 2 + 1])});
            Paste(Rendered(options, scratch.File("part.exr")), x0, y0, regions);
        }
        EXPECT_TRUE(SameBits(regions.pixels, whole.pixels)) << "regions";
        DecodedImage bands = whole;
        std::fill(bands.pixels.begin(), bands.pixels.end(), -1.0f);
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> options = k.options;
            options.insert(options.end(), {"--tile", std::to_string(i) + "/3"});
            // Bands are numbered from 0, and band i starts at row height * i / 3, rounded down.
            // For 37 rows the starts are 0, 12 and 24, so the bands have 12, 12 and 13 rows; the
            // program must divide the rows the same way for the pieces to fit.
            Paste(Rendered(options, scratch.File("band.exr")), 0, whole.height * i / 3, bands);
        }
        EXPECT_TRUE(SameBits(bands.pixels, whole.pixels)) << "bands";
    }
}

// The extra outputs of views and bakes, written as for the sphere. clouds
// is a Color texture: nothing bumps the surface, so the normal in the
// mesh's tangent frame points straight out on every face of the cube.
TEST(SceneRender, ViewsAndBakesWriteTheNormalOutput) {
    ScratchDirectory scratch;
    const std::string model = scratch.File("cube.gltf");
    host_test::WriteGltf(model, {host_test::AtlasCube("box")}, {}, std::nullopt);
    const std::string clouds = kExamples + "/clouds.tdf";
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"view", {"--scene", model, "--res", "40", "30"}},
        {"bake", {"--scene", model, "--bake", "box", "--res", "48", "32", "--padding", "2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const bool bake = std::string(k.what) == "bake";
        for (const bool integer : {true, false}) {
            SCOPED_TRACE(integer ? "8 bits" : "float");
            std::vector<std::string> options = k.options;
            const std::string file = scratch.File(integer ? "out.png" : "out.exr");
            // The texture is put first by hand and the program is run directly, because Render
            // would add the wood texture.
            options.insert(options.begin(), clouds);
            options.insert(options.end(),
                           {"--aov", "normal", "--depth", integer ? "8" : "float", "-o", file});
            const ProcessResult run = RunProgram(kRender, options);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // With 8 bits the normal goes to a file of its own beside the main image, named by
            // putting "normal" before the extension. The float EXR holds it in the same file after
            // RGBA, hence 3 channels in one case and 4 + 3 = 7 in the other.
            const DecodedImage image = ReadImage(integer ? scratch.File("out.normal.png") : file);
            ASSERT_TRUE(image.valid) << image.error;
            ASSERT_EQ(image.channels, integer ? 3 : 7);
            const OIIO::ParamValue* space = image.attributes.find_pv("quintrel:normalSpace");
            ASSERT_NE(space, nullptr);
            EXPECT_EQ(space->get_string().rfind("tangent: X along +U, Y along +V", 0), 0u);
            const OIIO::ParamValue* baked = image.attributes.find_pv("quintrel:bake");
            // The attribute is expected in bakes and must be missing from views. The text "(none)"
            // stands for a missing one, so one comparison covers both cases.
            EXPECT_EQ(baked != nullptr ? baked->get_string() : "(none)", bake ? "box" : "(none)");
            // Hits and covered texels point out; misses and empty texels
            // are 0, which an 8-bit file holds as 128.
            int outward = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    bool out = false;
                    bool none = false;
                    if (integer) {
                        // A component n is stored as n * 0.5 + 0.5, so the straight normal (0, 0,
                        // 1) reads 128, 128, 255 and an empty pixel 128, 128, 128. Blue alone
                        // tells them apart.
                        const uint8_t* n = image.Pixel(x, y);
                        out = n[0] == 128 && n[1] == 128 && n[2] == 255;
                        none = n[0] == 128 && n[1] == 128 && n[2] == 128;
                    } else {
                        // Skips the four values of RGBA to reach the normal. Float files keep the
                        // sign and need no unpacking.
                        const float* n = image.Value(x, y) + 4;
                        out = std::fabs(n[0]) < 1e-6f && std::fabs(n[1]) < 1e-6f &&
                              std::fabs(n[2] - 1.0f) < 1e-6f;
                        none = n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f;
                    }
                    ASSERT_TRUE(out || none) << x << "," << y;
                    outward += out ? 1 : 0;
                }
            }
            // An image of nothing but empty pixels would satisfy the loop, so more than an eighth
            // must point outward: over 150 of the 40 x 30 view and over 192 of the 48 x 32 bake.
            EXPECT_GT(outward, image.width * image.height / 8) << "the model covers a part";
        }
    }
}

TEST(SceneRender, MeshWithItsOwnTexture) {
    ScratchDirectory scratch;
    const std::string model = scratch.File("pair.gltf");
    // Each plane reaches 1 unit from its centre, so shifting them by 1.1 leaves them side by side
    // with a gap of 0.2 around x = 0.
    host_test::WriteGltf(
        model, {host_test::Plane("left", 1.0), host_test::Plane("right", 1.0)},
        {host_test::GltfTranslate(-1.1, 0, 0), host_test::GltfTranslate(1.1, 0, 0)}, std::nullopt);
    // A texture that does not load shades in the not-loaded green, and the
    // run fails as it does when the main texture does not load.
    const ProcessResult pair = Render({"--scene",
                                       model,
                                       "--res",
                                       "40",
                                       "20",
                                       "--camera-from",
                                       "0",
                                       "0",
                                       "10",
                                       "--camera-to",
                                       "0",
                                       "0",
                                       "0",
                                       "--fov",
                                       "20",
                                       "--texture-for",
                                       "right=" + scratch.File("missing.tdf"),
                                       "-v",
                                       "0",
                                       "-o",
                                       scratch.File("pair.png")});
    EXPECT_EQ(pair.exitCode, 1);
    EXPECT_NE(pair.err.find("quintrel-render: " + scratch.File("missing.tdf") + ": not loaded\n"),
              std::string::npos)
        << pair.err;
    const DecodedImage image = ReadImage(scratch.File("pair.png"));
    ASSERT_TRUE(image.valid);
    const auto green = [](const uint8_t* p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; };
    // Column 12 of 40 is left of the middle and column 28 the same distance right of it, so the
    // two samples land on different planes and away from the gap. The pair shows that the override
    // reaches the named mesh and no further.
    EXPECT_FALSE(green(image.Pixel(12, 10))) << "left keeps the main texture";
    EXPECT_TRUE(green(image.Pixel(28, 10))) << "right has its own";

    // The texture named here is not in place either, yet the expected message speaks of the mesh
    // alone, so the name has to be checked before a complaint about the file could be printed.
    const ProcessResult unknown =
        Render({"--scene", model, "--texture-for", "middle=x.tdf", "-o", scratch.File("x.png")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "quintrel-render: no mesh called 'middle' in " + model +
                               " (its meshes: left, right)\n");
}

// Our own small scene, kept as a file: a cube with a UV atlas on a floor,
// seen through the file's camera; both meshes take the texture, and the
// cube's atlas bakes with texels outside its islands left transparent.
TEST(SceneRender, TheKeptSceneRendersThroughItsCameraAndBakes) {
    ScratchDirectory scratch;
    const std::string model = std::string(QUINTREL_TEST_DATA_DIR) + "/host/cube_on_floor.gltf";
    // No camera option is given, so the view comes from the camera stored in the file, and the
    // three pixels below depend on its placement.
    const DecodedImage view =
        Rendered({"--scene", model, "--res", "64", "48"}, scratch.File("view.png"));
    ASSERT_TRUE(view.valid) << view.error;
    const auto background = [](const uint8_t* p) { return p[0] == 51 && p[1] == 51 && p[2] == 64; };
    EXPECT_TRUE(background(view.Pixel(1, 1))) << "the sky above the file camera's view";
    EXPECT_FALSE(background(view.Pixel(32, 20))) << "the cube in the middle";
    EXPECT_FALSE(background(view.Pixel(32, 46))) << "the floor in front";

    const DecodedImage baked = Rendered({"--scene", model, "--bake", "cube", "--res", "96", "64"},
                                        scratch.File("bake.png"));
    ASSERT_TRUE(baked.valid) << baked.error;
    int covered = 0;
    int empty = 0;
    for (int y = 0; y < baked.height; ++y) {
        for (int x = 0; x < baked.width; ++x) {
            const uint8_t alpha = baked.Pixel(x, y)[3];
            covered += alpha == 255 ? 1 : 0;
            empty += alpha == 0 ? 1 : 0;
        }
    }
    // Alpha must be exactly 0 or 255. A half-covered texel on an island's edge would be in neither
    // count and make the sum fall short of 96 * 64 = 6144.
    EXPECT_EQ(covered + empty, baked.width * baked.height) << "a texel is covered or not";
    // More than 2048 of the 6144 texels must be filled, which a bake that lost some of the cube's
    // faces could miss.
    EXPECT_GT(covered, baked.width * baked.height / 3);
    EXPECT_GT(empty, 0) << "the atlas leaves margins between its islands";
}

// A box above a floor, seen by a camera of the file.
std::string WriteBoxAndFloor(const ScratchDirectory& scratch, const std::string& name,
                             bool camera) {
    const std::string path = scratch.File(name);
    // The box is raised by 0.5 so that it spans y from 0 to 1. The order of the meshes matters,
    // because the transforms are matched to them by position and the listing test expects box
    // before floor.
    host_test::WriteGltf(
        path, {host_test::AtlasCube("box"), host_test::Plane("floor", 2.0)},
        {host_test::GltfTranslate(0, 0.5, 0), host_test::GltfIdentity()},
        camera ? std::optional(host_test::GltfCamera{0.5, 2.0, host_test::GltfTranslate(0, 1, 6)})
               : std::nullopt);
    return path;
}

TEST(SceneList, ListsMeshesBoundsUvSetsCamerasAndMaterials) {
    ScratchDirectory scratch;
    const std::string model = WriteBoxAndFloor(scratch, "scene.gltf", true);
    // No texture is needed, and nothing is rendered.
    const ProcessResult run = RunProgram(kRender, {"--scene", model, "--list"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The bounds are taken after placement: the box reads y = 0 to 1, and the scene's box joins
    // both meshes, taking x and y from the floor and z from the box. The camera's "to" is one unit
    // along its view, from (0, 1, 6) to (0, 1, 5). Fields are separated by tabs, which the
    // comparison includes.
    EXPECT_EQ(run.out,
              "scene\tmeshes=2\tcameras=1\tmaterials=1\tlow=-2,-2,-0.5\thigh=2,2,0.5\n"
              "mesh\tname=box\ttriangles=12\tvertices=24\tuv_sets=1\tmaterial=material0"
              "\tplacements=1\tlow=-0.5,0,-0.5\thigh=0.5,1,0.5\n"
              "mesh\tname=floor\ttriangles=2\tvertices=4\tuv_sets=1\tmaterial=material0"
              "\tplacements=1\tlow=-2,-2,0\thigh=2,2,0\n"
              "camera\tname=view\tfrom=0,1,6\tto=0,1,5\tup=0,1,0\thorizontal_fov=57.29578"
              "\tvertical_fov=28.64789\n"
              "material\tname=material0\tmeshes=2\n");
}

TEST(SceneRender, CameraFrameIgnoresTheFileCamera) {
    ScratchDirectory scratch;
    const std::string withCamera = WriteBoxAndFloor(scratch, "camera.gltf", true);
    const std::string without = WriteBoxAndFloor(scratch, "plain.gltf", false);
    // The list ends in "--scene" on purpose: the lambda adds the model right after it, and further
    // options must come after the model.
    const std::vector<std::string> common{"--res", "48", "32", "--scene"};
    const auto render = [&](const std::string& model, std::vector<std::string> extra,
                            const std::string& output) {
        std::vector<std::string> arguments = common;
        arguments.push_back(model);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Rendered(arguments, scratch.File(output));
    };
    const DecodedImage framed = render(withCamera, {"--camera", "frame"}, "framed.png");
    const DecodedImage plain = render(without, {}, "plain.png");
    const DecodedImage file = render(withCamera, {"--camera", "file"}, "file.png");
    const DecodedImage byDefault = render(withCamera, {}, "default.png");
    ASSERT_TRUE(framed.valid && plain.valid && file.valid && byDefault.valid);
    EXPECT_EQ(framed.rgba, plain.rgba) << "the framing view, as for a file without a camera";
    // The comparison with the file's own view that follows is needed as well: if both cameras
    // happened to give the same picture, the equalities would prove nothing about which one was
    // used.
    EXPECT_NE(framed.rgba, file.rgba);
    EXPECT_EQ(file.rgba, byDefault.rgba);
}

}  // namespace
