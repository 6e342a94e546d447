// The gallery script (cmake/RenderGallery.cmake) run as the gallery target
// runs it: pictures, the contact sheet, and the runs that must fail.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/host/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::ReadTextFile;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kFixtures = std::string(QUINTREL_TEST_DATA_DIR) + "/host/gallery/";

// A scratch tree laid out like the source tree: examples/ beside
// docs/gallery/, which already holds a picture of a removed example and a
// file that is not a picture.
struct GalleryTree {
    // Must stay the first member: the initializers of the two paths call scratch.File, and members
    // are initialized in declaration order.
    ScratchDirectory scratch;
    std::string examples = scratch.File("examples");
    std::string gallery = scratch.File("docs/gallery");

    // Without examples the directory still exists and is merely empty, so the script meets a
    // folder with no textures and not a missing path.
    explicit GalleryTree(bool withExamples) {
        fs::create_directories(examples);
        fs::create_directories(gallery);
        if (withExamples) {
            fs::copy(kFixtures + "examples", examples);
        }
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before Run starts CMake.
        std::ofstream(gallery + "/gone.png") << "old";
        std::ofstream(gallery + "/keep.txt") << "kept";
    }

    // Runs the script in CMake's script mode. The -D definitions have to come before -P, or the
    // script would not see them; RENDER_ARGS stays undefined when renderArguments is empty.
    ProcessResult Run(const std::string& renderArguments,
                      const host_test::EnvironmentChanges& environment = {}) const {
        std::vector<std::string> argv{"-DQUINTREL_RENDER=" QUINTREL_RENDER,
                                      "-DEXAMPLES_DIR=" + examples, "-DGALLERY_DIR=" + gallery};
        if (!renderArguments.empty()) {
            argv.push_back("-DRENDER_ARGS=" + renderArguments);
        }
        argv.insert(argv.end(), {"-P", QUINTREL_GALLERY_SCRIPT});
        return RunProgram(CMAKE_COMMAND, argv, environment);
    }
};

TEST(Gallery, RendersEveryExampleAndWritesTheContactSheet) {
    const GalleryTree tree(true);
    // The semicolon separates the elements of a CMake list, so RENDER_ARGS holds two: --library
    // and the path of the probe.
    const ProcessResult run = tree.Run(std::string("--library;") + QUINTREL_PROBE_SHADER);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadTextFile(tree.gallery + "/index.md"), ReadTextFile(kFixtures + "index.md"));
    // The name rust.v2 shows that only the last extension is dropped: rust.v2.tdf gives
    // rust.v2.png.
    for (const char* name : {"plain", "rust.v2", "wood"}) {
        SCOPED_TRACE(name);
        const DecodedImage image = ReadImage(tree.gallery + "/" + name + ".png");
        ASSERT_TRUE(image.valid) << image.error;
        EXPECT_EQ(image.width, 256);
        EXPECT_EQ(image.height, 256);
    }
    EXPECT_FALSE(fs::exists(tree.gallery + "/gone.png"));
    EXPECT_TRUE(fs::exists(tree.gallery + "/keep.txt"));
    // Counting the entries catches leftovers under names that the checks above do not ask for.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree.gallery)) {
        ++entries;
    }
    EXPECT_EQ(entries, 5u) << "three pictures, index.md and keep.txt, no partial files";
}

TEST(Gallery, NoExamplesSaysSoAndSucceeds) {
    const GalleryTree tree(false);
    const ProcessResult run = tree.Run("");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("gallery: no texture files in " + tree.examples + ", nothing to render"),
              std::string::npos)
        << run.out;
    const std::string page = ReadTextFile(tree.gallery + "/index.md");
    EXPECT_NE(page.find("There are no texture files in examples/ yet.\n"), std::string::npos)
        << page;
    // The stale picture goes even when nothing is rendered, unlike after a failed run.
    EXPECT_FALSE(fs::exists(tree.gallery + "/gone.png"));
}

// A failed run leaves the gallery as it was: no page, no new pictures, the
// old ones kept.
TEST(Gallery, ExampleThatDoesNotRenderCleanlyFailsTheRun) {
    struct Case {
        const char* name;
        std::string renderArguments;
        const char* reason;  // a line the render printed
    };
    const Case cases[] = {
        {"render fails", "--library;/nonexistent/libnone.so",
         "quintrel-render: cannot load shader library /nonexistent/libnone.so"},
        {"texture does not load", "", "warning: KVEtexture failed to be loaded !!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const GalleryTree tree(true);
        // The second case passes no library, so the components directory decides its result: an
        // empty one keeps the textures from loading.
        ScratchDirectory emptyDriveC;
        const ProcessResult run =
            tree.Run(k.renderArguments, {{"QUINTREL_DRIVE_C", emptyDriveC.Path()}});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(k.reason), std::string::npos) << run.err;
        // All three names in one line show that the script goes on to the remaining examples after
        // the first failure and reports them together.
        EXPECT_NE(run.err.find("gallery: 3 of 3 examples failed: plain.tdf, rust.v2.tdf, wood.tdf"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(tree.gallery + "/index.md"));
        EXPECT_FALSE(fs::exists(tree.gallery + "/wood.png"));
        EXPECT_TRUE(fs::exists(tree.gallery + "/gone.png"));
    }
}

}  // namespace
