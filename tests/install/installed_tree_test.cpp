// The install tree as a user gets it: `cmake --install` of this build into a
// scratch prefix, which is then moved, so that nothing may depend on where it
// was built or first put. Its quintrel-render renders with its own shader
// library and components, an outside project builds the example component
// against its CMake package and pkg-config file, and every part shows the
// one version.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"
#include "tests/install/install_test_support.h"

namespace {

namespace fs = std::filesystem;
using host_test::EnvironmentChanges;
using host_test::ProcessResult;
using host_test::ReadTextFile;
using host_test::RunProgram;
using host_test::ScratchDirectory;

using install_test::Describe;
using install_test::DifferenceFromReference;
using install_test::kSize;
using install_test::kTolerance;
using install_test::Lines;

const std::string kSourceDir = QUINTREL_SOURCE_DIR;

class InstalledTree : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        const std::string first = scratch_.File("first");
        const ProcessResult install =
            RunProgram(QUINTREL_CMAKE, {"--install", QUINTREL_BUILD_DIR, "--prefix", first});
        ASSERT_EQ(install.exitCode, 0) << Describe(install);
        prefix_ = scratch_.File("moved");
        fs::rename(first, prefix_);
        // The fixed directory's drive points at an empty folder: whatever the
        // machine has there, the install must get by on its own.
        emptyDrive_ = scratch_.File("empty_drive_c");
        fs::create_directories(emptyDrive_);
    }

    std::string In(const std::string& relative) const { return prefix_ + "/" + relative; }

    // quintrel-render of the install tree on an example at 64x64.
    ProcessResult Render(const std::string& example, const std::string& picture,
                         const std::string& verbosity = "0") const {
        return RunProgram(
            In("bin/quintrel-render"),
            {In("share/quintrel/examples/" + example + ".tdf"), "--res", std::to_string(kSize),
             std::to_string(kSize), "-v", verbosity, "-o", picture},
            {{"QUINTREL_DRIVE_C", emptyDrive_},
             {"QUINTREL_WORKERS", std::nullopt},
             {"XDG_DATA_HOME", DataHome()}});
    }

    // The user's data folder: the scratch one, not the real user's.
    std::string DataHome() const { return scratch_.File("data"); }

    ScratchDirectory scratch_;
    std::string prefix_;
    std::string emptyDrive_;
};

TEST_F(InstalledTree, HoldsEachPartInTheGnuLayout) {
    const std::string parts[] = {
        "bin/quintrel-render",
        "bin/quintrel",
        "lib/quintrel/tdf.imageio.so",
        "include/quintrel/texture_check.h",
        "lib/libquintrelMR.so",
        "lib/libquintrelMR.so.0",
        std::string("lib/libquintrelMR.so.") + QUINTREL_VERSION,
        "include/quintrel/component.h",
        "include/quintrel/mi_shader.h",
        "lib/cmake/quintrel/quintrelConfig.cmake",
        "lib/cmake/quintrel/quintrelConfigVersion.cmake",
        "lib/cmake/quintrel/quintrelTargets.cmake",
        "lib/cmake/quintrel/QuintrelComponent.cmake",
        "lib/pkgconfig/quintrel.pc",
        "share/quintrel/README.md",
        "share/quintrel/docs/writing-components.md",
        "share/quintrel/docs/installing.md",
        "share/quintrel/examples/wood.tdf",
        "share/quintrel/examples/components/null/null.c",
        "share/quintrel/examples/components/null/CMakeLists.txt",
    };
    for (const std::string& part : parts) {
        EXPECT_TRUE(fs::exists(In(part))) << part;
    }
    // quintrel's own components and nothing of the tests or the example.
    std::set<std::string> components;
    for (const auto& entry : fs::directory_iterator(In("lib/quintrel/components"))) {
        components.insert(entry.path().filename().string());
    }
    EXPECT_EQ(components, (std::set<std::string>{"quintrel_animation.dll", "quintrel_color.dll",
                                                 "quintrel_noise.dll", "quintrel_patterns.dll",
                                                 "quintrel_space.dll"}));
}

// --version, the SONAME, the CMake package and pkg-config all say the
// version the build was configured with.
TEST_F(InstalledTree, EveryPartShowsTheOneVersion) {
    const std::string version = QUINTREL_VERSION;
    const std::string major = version.substr(0, version.find('.'));

    const ProcessResult shown = RunProgram(In("bin/quintrel-render"), {"--version"});
    EXPECT_EQ(shown.out, "quintrel-render " + version + "\n") << Describe(shown);

    const ProcessResult dynamic =
        RunProgram(QUINTREL_READELF, {"-d", In("lib/libquintrelMR.so." + version)});
    EXPECT_NE(dynamic.out.find("Library soname: [libquintrelMR.so." + major + "]"),
              std::string::npos)
        << Describe(dynamic);

    EXPECT_NE(ReadTextFile(In("lib/cmake/quintrel/quintrelConfigVersion.cmake"))
                  .find("set(PACKAGE_VERSION \"" + version + "\")"),
              std::string::npos);

    const ProcessResult pc = RunProgram(QUINTREL_PKG_CONFIG, {"--modversion", "quintrel"},
                                        {{"PKG_CONFIG_PATH", In("lib/pkgconfig")}});
    EXPECT_EQ(pc.out, version + "\n") << Describe(pc);
}

// Without any setting the moved install renders with its own library and
// components: no warning, the reference picture, and every library it adds
// from its own components directory.
TEST_F(InstalledTree, RendersWithItsOwnLibraryAndComponentsAfterAMove) {
    const std::string quiet = scratch_.File("wood.png");
    const ProcessResult run = Render("wood", quiet);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
    const int difference = DifferenceFromReference(quiet, "wood");
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, kTolerance);

    const ProcessResult verbose = Render("wood", scratch_.File("wood_v4.png"), "4");
    ASSERT_EQ(verbose.exitCode, 0) << Describe(verbose);
    const std::string added = "warning: KVEmessage  :: ADDED - ";
    const std::string components = In("lib/quintrel/components");
    int libraries = 0;
    for (const std::string& line : Lines(verbose.err)) {
        if (line.rfind(added, 0) == 0) {
            ++libraries;
            EXPECT_EQ(line.compare(added.size(), components.size(), components), 0) << line;
        }
    }
    EXPECT_EQ(libraries, 5) << verbose.err;
}

// The installed quintrel tool judges with the install's own components, as
// its shader library does: nothing to set, and drive C empty.
TEST_F(InstalledTree, TheToolFindsItsOwnComponentsAfterAMove) {
    const EnvironmentChanges environment = {{"QUINTREL_DRIVE_C", emptyDrive_},
                                            {"QUINTREL_COMPONENTS", std::nullopt}};
    const ProcessResult check = RunProgram(
        In("bin/quintrel"), {"check", In("share/quintrel/examples/wood.tdf")}, environment);
    EXPECT_EQ(check.exitCode, 0) << Describe(check);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "");

    const ProcessResult listed = RunProgram(In("bin/quintrel"), {"components"}, environment);
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    const std::string components = In("lib/quintrel/components");
    std::set<std::string> libraries;
    for (const std::string& line : Lines(listed.out)) {
        if (line.rfind("library ", 0) == 0) {
            libraries.insert(line.substr(8));
        }
    }
    std::set<std::string> expected;
    for (const char* name : {"quintrel_animation", "quintrel_color", "quintrel_noise",
                             "quintrel_patterns", "quintrel_space"}) {
        expected.insert(components + "/" + name + ".dll");
    }
    EXPECT_EQ(libraries, expected) << listed.out;
    EXPECT_EQ(listed.out.find("failed libraries"), std::string::npos) << listed.out;
}

// With no components in either place, each directory tried is warned about.
TEST_F(InstalledTree, WithoutComponentsTheWarningNamesEachDirectoryTried) {
    const std::string components = In("lib/quintrel/components");
    for (const auto& entry : fs::directory_iterator(components)) {
        fs::remove(entry.path());
    }
    const ProcessResult run = Render("demo", scratch_.File("demo.png"));
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.err);
    const std::string separator = "warning: ------------------------------------";
    const std::vector<std::string> expected = {
        separator,
        "warning: KVE failed to load libraries",
        "warning: KVE components path failed:: C:/KVE/components/windows/",
        separator,
        separator,
        "warning: KVE failed to load libraries",
        "warning: KVE components path failed:: " + components,
        separator,
    };
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()),
              lines.end())
        << run.err;
}

// An author's project: find_package(quintrel) and quintrel_add_component,
// warning-free, installed by default into the user's components directory,
// where the installed quintrel-render finds it with nothing set.
TEST_F(InstalledTree, AnOutsideProjectInstallsAComponentForTheUserThatTheInstallRendersWith) {
    const std::string build = scratch_.File("null_build");
    const EnvironmentChanges user = {{"XDG_DATA_HOME", DataHome()}};
    const ProcessResult configure = RunProgram(
        QUINTREL_CMAKE,
        {"-S", kSourceDir + "/examples/components/null", "-B", build, "-G", QUINTREL_GENERATOR,
         "-DCMAKE_MAKE_PROGRAM=" QUINTREL_MAKE_PROGRAM, "-DCMAKE_C_COMPILER=" QUINTREL_C_COMPILER,
         "-DCMAKE_PREFIX_PATH=" + prefix_, "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror"},
        user);
    ASSERT_EQ(configure.exitCode, 0) << Describe(configure);
    const ProcessResult compile = RunProgram(QUINTREL_CMAKE, {"--build", build});
    ASSERT_EQ(compile.exitCode, 0) << Describe(compile);
    const ProcessResult install =
        RunProgram(QUINTREL_CMAKE, {"--install", build, "--prefix", prefix_});
    ASSERT_EQ(install.exitCode, 0) << Describe(install);
    ASSERT_TRUE(fs::exists(DataHome() + "/quintrel/components/null.dll"));
    ASSERT_FALSE(fs::exists(In("lib/quintrel/components/null.dll")));

    const std::string picture = scratch_.File("null_component.png");
    const ProcessResult run = Render("null_component", picture);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
    const int difference = DifferenceFromReference(picture, "null_component");
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, kTolerance);
}

// pkg-config gives the header's folder and where the shader library and
// the components are, all inside the moved tree.
TEST_F(InstalledTree, PkgConfigPointsIntoTheTree) {
    const auto query = [this](const std::vector<std::string>& arguments) {
        std::vector<std::string> all = arguments;
        all.push_back("quintrel");
        const ProcessResult run =
            RunProgram(QUINTREL_PKG_CONFIG, all, {{"PKG_CONFIG_PATH", In("lib/pkgconfig")}});
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        std::string text = run.out;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    };
    const std::string cflags = query({"--cflags"});
    ASSERT_EQ(cflags.rfind("-I", 0), 0u) << cflags;
    EXPECT_TRUE(fs::equivalent(cflags.substr(2) + "/quintrel/component.h",
                               In("include/quintrel/component.h")));
    EXPECT_EQ(query({"--libs"}), "");
    EXPECT_TRUE(fs::equivalent(query({"--variable=componentsdir"}), In("lib/quintrel/components")));
    EXPECT_TRUE(fs::equivalent(query({"--variable=shaderlibrary"}), In("lib/libquintrelMR.so.0")));

    // The flags are enough to compile a component.
    const ProcessResult compile =
        RunProgram(QUINTREL_C_COMPILER, {"-std=c99", "-Wall", "-Wextra", "-Werror", cflags, "-c",
                                         kSourceDir + "/examples/components/null/null.c", "-o",
                                         scratch_.File("null.o")});
    EXPECT_EQ(compile.exitCode, 0) << Describe(compile);
}

}  // namespace
