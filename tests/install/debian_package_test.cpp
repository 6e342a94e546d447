// `cpack -G DEB` of this build: the runtime and the -dev package, their
// control fields, and their contents unpacked (not installed) into a scratch
// root, where the packaged quintrel-render renders with the packaged
// library and components.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"
#include "tests/install/install_test_support.h"

namespace {

namespace fs = std::filesystem;
using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;
using install_test::Describe;

// The one file in directory whose name starts with prefix and ends in .deb.
std::string FindPackage(const std::string& directory, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 can match only at the start of the name. The underscore that
        // callers end the package name with keeps "quintrel_" from also finding quintrel-dev_ or
        // python3-quintrel_ files.
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".deb") {
            found.push_back(entry.path().string());
        }
    }
    // None and several both give an empty string, so a caller's check for empty covers a missing
    // package and an ambiguous one.
    return found.size() == 1 ? found.front() : std::string();
}

// Asked for a single field, dpkg-deb prints its value without the name; the newline at the end is
// taken off so that callers can compare the whole text.
std::string Field(const std::string& package, const std::string& name) {
    const ProcessResult run = RunProgram(QUINTREL_DPKG_DEB, {"-f", package, name});
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    std::string text = run.out;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// Builds the packages once, then goes from names and control fields to file lists and last to a
// render from the unpacked tree. The steps that later ones rest on are ASSERTs, so a failure there
// ends the test instead of causing a string of others.
TEST(DebianPackage, MakesARuntimeAndADevPackageThatWorkUnpacked) {
    if (std::string(QUINTREL_DPKG_DEB).empty()) {
        GTEST_SKIP() << "no dpkg-deb on this machine";
    }
    ScratchDirectory scratch;
    const std::string out = scratch.File("packages");
    // -B sends the packages to the scratch directory, so FindPackage cannot come upon ones left in
    // the build directory by an earlier run.
    const ProcessResult cpack =
        RunProgram(QUINTREL_CPACK,
                   {"-G", "DEB", "--config", QUINTREL_BUILD_DIR "/CPackConfig.cmake", "-B", out});
    ASSERT_EQ(cpack.exitCode, 0) << Describe(cpack);

    const std::string version = QUINTREL_VERSION;
    const std::string runtime = FindPackage(out, "quintrel_" + version + "_");
    const std::string dev = FindPackage(out, "quintrel-dev_" + version + "_");
    ASSERT_FALSE(runtime.empty()) << "no quintrel_" << version << "_ARCH.deb in " << out;
    ASSERT_FALSE(dev.empty()) << "no quintrel-dev_" << version << "_ARCH.deb in " << out;

    EXPECT_EQ(Field(runtime, "Package"), "quintrel");
    EXPECT_EQ(Field(runtime, "Version"), version);
    // Read off the programs: at least the C library and OpenImageIO.
    const std::string depends = Field(runtime, "Depends");
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libopenimageio"), std::string::npos) << depends;
    EXPECT_EQ(Field(dev, "Package"), "quintrel-dev");
    // The whole field is compared: the -dev package must ask for exactly this version of the
    // runtime, and for nothing else.
    EXPECT_EQ(Field(dev, "Depends"), "quintrel (= " + version + ")");

    const std::string root = scratch.File("root");
    for (const std::string& package : {runtime, dev}) {
        // dpkg-deb -x only extracts the files: it runs no package scripts and leaves the system's
        // package database alone. Both packages go into one root, as they would on an installed
        // system.
        const ProcessResult unpack = RunProgram(QUINTREL_DPKG_DEB, {"-x", package, root});
        ASSERT_EQ(unpack.exitCode, 0) << Describe(unpack);
    }
    // Each part in the package it belongs to.
    const ProcessResult runtimeFiles = RunProgram(QUINTREL_DPKG_DEB, {"-c", runtime});
    const ProcessResult devFiles = RunProgram(QUINTREL_DPKG_DEB, {"-c", dev});
    // Each path must be in the one listing and absent from the other, so a file packed twice fails
    // as well as one left out. The search is for part of the text, so libquintrelMR.so.0 also
    // matches a longer version number.
    for (const char* part :
         {"./usr/bin/quintrel-render", "./usr/bin/quintrel", "./usr/lib/libquintrelMR.so.0",
          "./usr/lib/quintrel/tdf.imageio.so", "./usr/lib/quintrel/components/quintrel_noise.dll",
          "./usr/share/quintrel/examples/wood.tdf"}) {
        EXPECT_NE(runtimeFiles.out.find(part), std::string::npos) << part;
        EXPECT_EQ(devFiles.out.find(part), std::string::npos) << part;
    }
    for (const char* part :
         {"./usr/include/quintrel/component.h", "./usr/lib/cmake/quintrel/quintrelConfig.cmake",
          "./usr/lib/pkgconfig/quintrel.pc"}) {
        EXPECT_NE(devFiles.out.find(part), std::string::npos) << part;
        EXPECT_EQ(runtimeFiles.out.find(part), std::string::npos) << part;
    }

    // An empty directory as drive C leaves nothing to be found there, so the render has to do with
    // what the package brings.
    const std::string emptyDrive = scratch.File("empty_drive_c");
    fs::create_directories(emptyDrive);
    const std::string picture = scratch.File("wood.png");
    const std::string size = std::to_string(install_test::kSize);
    const ProcessResult run = RunProgram(
        root + "/usr/bin/quintrel-render",
        {root + "/usr/share/quintrel/examples/wood.tdf", "--res", size, size, "-o", picture},
        {{"QUINTREL_DRIVE_C", emptyDrive}});
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
    // The lower bound is needed too: a negative result would pass the tolerance check by itself.
    const int difference = install_test::DifferenceFromReference(picture, "wood");
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, install_test::kTolerance);
}

// The Python module's own package: where Debian's python3 looks, and with
// nothing set it reads the components of the runtime package beside it.
TEST(DebianPackage, ThePythonModuleFindsThePackagedComponents) {
    if (std::string(QUINTREL_DPKG_DEB).empty() || std::string(QUINTREL_PYTHON).empty()) {
        GTEST_SKIP() << "no dpkg-deb or no Python module in this build";
    }
    ScratchDirectory scratch;
    // The scratch directory belongs to one test, so this one makes its packages anew and does not
    // depend on the other having run.
    const std::string out = scratch.File("packages");
    const ProcessResult cpack =
        RunProgram(QUINTREL_CPACK,
                   {"-G", "DEB", "--config", QUINTREL_BUILD_DIR "/CPackConfig.cmake", "-B", out});
    ASSERT_EQ(cpack.exitCode, 0) << Describe(cpack);
    const std::string version = QUINTREL_VERSION;
    const std::string runtime = FindPackage(out, "quintrel_" + version + "_");
    const std::string python = FindPackage(out, "python3-quintrel_" + version + "_");
    ASSERT_FALSE(python.empty()) << "no python3-quintrel_" << version << "_ARCH.deb in " << out;
    EXPECT_EQ(Field(python, "Package"), "python3-quintrel");
    const std::string depends = Field(python, "Depends");
    // Unlike the -dev package this one has further dependencies, so each is searched for instead
    // of comparing the whole field.
    EXPECT_NE(depends.find("quintrel (= " + version + ")"), std::string::npos) << depends;
    EXPECT_NE(depends.find("python3-numpy"), std::string::npos) << depends;

    const std::string root = scratch.File("root");
    for (const std::string& package : {runtime, python}) {
        const ProcessResult unpack = RunProgram(QUINTREL_DPKG_DEB, {"-x", package, root});
        ASSERT_EQ(unpack.exitCode, 0) << Describe(unpack);
    }
    // The two literals are joined by the compiler, so QUINTREL_PYTHON_INSTALL_DIR must be a string
    // literal, with a path relative to /usr.
    const std::string site = root + "/usr/" QUINTREL_PYTHON_INSTALL_DIR;
    // Each print gives one line, checked by its position below: the messages with a severity under
    // 3, whether the values at four points are all finite, and the paths of the components found.
    const std::string script =
        "import quintrel, numpy\n"
        "t = quintrel.Texture('" +
        root +
        "/usr/share/quintrel/examples/wood.tdf')\n"
        "print([m.text for m in t.messages if m.severity < 3])\n"
        "print(bool(numpy.isfinite(t.evaluate(numpy.zeros((4, 3)))).all()))\n"
        "print(sorted(l.path for l in quintrel.components()))\n";
    const std::string emptyDrive = scratch.File("empty_drive_c");
    fs::create_directories(emptyDrive);
    // PYTHONPATH leads to the unpacked module. The other entries keep settings and data of the
    // machine out of the search, so that components can be found only by way of the package's own
    // layout.
    const ProcessResult run = RunProgram(QUINTREL_PYTHON, {"-c", script},
                                         {{"PYTHONPATH", site},
                                          {"QUINTREL_DRIVE_C", emptyDrive},
                                          {"QUINTREL_COMPONENTS", std::nullopt},
                                          {"XDG_DATA_HOME", scratch.File("data")}});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    const std::vector<std::string> lines = install_test::Lines(run.out);
    // Must stop the test on a wrong count, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "[]");
    EXPECT_EQ(lines[1], "True");
    // The quotes are part of the search, so the path must be a whole entry of the printed list and
    // not just the start or end of a longer one.
    EXPECT_NE(lines[2].find("'" + root + "/usr/lib/quintrel/components/quintrel_noise.dll'"),
              std::string::npos)
        << lines[2];
}

}  // namespace
