// `quintrel plugin-check` on every library of the test tree's table of
// misbehaving libraries: each gets its verdict, and the checks it fails say
// why (timings left out, the library's path written "@").

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/host/cli_runner.h"

namespace {

using host_test::ProcessResult;
using host_test::ReadTextFile;
using host_test::RunProgram;

// Runs the plugin-check subcommand as a separate program and judges it by exit code, standard
// output and standard error. A table pairs libraries with their expected verdicts, and Normalised
// takes the machine's path and the measured times out of a report so that it can be compared with
// a stored text. Two further tests cover the libraries of the drive C directory, which must pass,
// and two paths that cannot be loaded. The tests share only constants, so their order does not
// matter.
struct Verdict {
    // Kept apart from the file name because one directory may hold several libraries: same_names
    // has test_same_a and test_same_b.
    const char* directory;
    const char* file;
    bool passes;
};

// The path must not be empty, since an empty string is found at any position and the loop would
// keep inserting marks. The search resumes one past the "@" just written.
std::string Normalised(std::string text, const std::string& path) {
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        text.replace(at, path.size(), "@");
    }
    // Times differ from run to run. "note: time Color: 1.2e+03 ns per sample" becomes "note: time
    // Color: N ns per sample"; the label before the number is kept, so it is still compared.
    return std::regex_replace(text, std::regex("(note: time [^:]*: )[0-9.e+-]+ ns per sample"),
                              "$1N ns per sample");
}

TEST(PluginCheck, EveryMisbehavingLibraryGetsItsVerdict) {
    const Verdict verdicts[] = {
        {"working", "test_probe", false},  // its "Attach Errors" component misuses the callbacks
        {"no_Initialize", "test_no_Initialize", false},
        {"no_Cleanup", "test_no_Cleanup", false},
        {"no_NumClasses", "test_no_NumClasses", false},
        {"no_GetClassName", "test_no_GetClassName", false},
        {"no_NumComponents", "test_no_NumComponents", false},
        {"no_GetComponentName", "test_no_GetComponentName", false},
        {"no_SupportsType", "test_no_SupportsType", false},
        {"init_fails", "test_init_fails", false},
        {"no_create", "test_no_create", false},
        {"no_evaluate", "test_no_evaluate", false},
        {"null_instance", "test_null_instance", false},
        {"negative_classes", "test_negative_classes", false},
        {"huge_classes", "test_huge_classes", false},
        {"negative_components", "test_negative_components", false},
        {"huge_components", "test_huge_components", false},
        {"null_class_name", "test_null_class_name", false},
        {"long_class_name", "test_long_class_name", false},
        {"null_component_name", "test_null_component_name", false},
        {"same_names", "test_same_a", true},
        {"same_names", "test_same_b", true},
        {"blank_class", "test_blank_class", true},
        {"nan_value", "test_nan_value", false},
        {"inf_value", "test_inf_value", false},
        {"bump_nan", "test_bump_nan", false},  // finite in colour and percent
        {"varies", "test_varies", false},
    };
    for (const Verdict& v : verdicts) {
        SCOPED_TRACE(v.file);
        const std::string path =
            std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/" + v.directory + "/" + v.file + ".dll";
        const ProcessResult run = RunProgram(QUINTREL_TOOL, {"plugin-check", path});
        EXPECT_EQ(run.exitCode, v.passes ? 0 : 1) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        // The stored text is found by file name alone, without the directory, so file names in the
        // table must be distinct.
        const std::string expected = ReadTextFile(std::string(QUINTREL_TEST_DATA_DIR) +
                                                  "/tools/plugin_check/" + v.file + ".txt");
        EXPECT_EQ(Normalised(run.out, path), expected);
    }
}

TEST(PluginCheck, TheShippedLibrariesPass) {
    const std::string directory = std::string(QUINTREL_DRIVE_C_DIR) + "/KVE/components/windows";
    size_t libraries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        SCOPED_TRACE(entry.path().string());
        const ProcessResult run = RunProgram(QUINTREL_TOOL, {"plugin-check", entry.path()});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("fail: "), std::string::npos) << run.out;
        ++libraries;
    }
    // Without a minimum, an empty directory would skip the loop and the test would pass having
    // checked nothing.
    EXPECT_GE(libraries, 6u);
}

TEST(PluginCheck, AFileThatIsNoLibraryFails) {
    const std::string path = std::string(QUINTREL_TEST_DATA_DIR) + "/tools/check/clean.tdf";
    const ProcessResult run = RunProgram(QUINTREL_TOOL, {"plugin-check", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Normalised(run.out, path),
              "fail: load: the file does not load as a shared library (or a library it needs is "
              "missing)\n@: fail (1 check failed)\n");
    // A path that does not exist gets a reason of its own, unlike a file that exists but does not
    // load.
    const ProcessResult missing = RunProgram(QUINTREL_TOOL, {"plugin-check", "/nonexistent.dll"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "fail: load: no such file\n/nonexistent.dll: fail (1 check failed)\n");
}

}  // namespace
