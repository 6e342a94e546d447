/*
 * Loads a small test library and checks lookup, release and the error code each call leaves
 * behind. Success sets the code to 0 and failure sets a specific value, so the code is read
 * straight after the call it belongs to. A handle from LoadDynamicLibrary is needed for FindExport
 * and is given back with FreeDynamicLibrary, after which addresses found through it must not be
 * used.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using platform::FindExport;
using platform::FreeDynamicLibrary;
using platform::LastLibraryError;
using platform::LibraryHandle;
using platform::LoadDynamicLibrary;
using platform::ModuleDirectory;

TEST(DynamicLibrary, LoadsCallsAndFrees) {
    LibraryHandle library = LoadDynamicLibrary(QUINTREL_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LastLibraryError(), 0u);

    // The lookup yields an untyped address. The cast must match the function's real signature,
    // since nothing checks it.
    auto answer = reinterpret_cast<int (*)()>(FindExport(library, "quintrel_test_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(LastLibraryError(), 0u);
    EXPECT_EQ(answer(), 42);

    EXPECT_TRUE(FreeDynamicLibrary(library));
    EXPECT_EQ(LastLibraryError(), 0u);
}

TEST(DynamicLibrary, ExportLookupIsExactAndOwnOnly) {
    LibraryHandle library = LoadDynamicLibrary(QUINTREL_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    struct Case {
        const char* name;
        const char* why;
    };
    // The strlen row matters because a plain dlsym on a handle also searches the library's
    // dependencies and would find it there.
    const Case cases[] = {
        {"quintrel_test_hidden", "hidden symbols are not exports"},
        {"quintrel_test_answe", "a prefix is not the name"},
        {"QUINTREL_TEST_ANSWER", "names are case-sensitive"},
        {"strlen", "a dependency's export is not the library's"},
        {"", "the empty name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindExport(library, c.name), nullptr);
        EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorProcNotFound);
    }
    // The library's own export that calls into the C library is still found.
    EXPECT_NE(FindExport(library, "quintrel_test_length"), nullptr);
    FreeDynamicLibrary(library);
}

TEST(DynamicLibrary, FailuresLeaveTheirCodes) {
    EXPECT_EQ(LoadDynamicLibrary("/nonexistent/quintrel/missing.dll"), nullptr);
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorModuleNotFound);
    // A file that exists but is no library.
    const std::filesystem::path text =
        std::filesystem::path(testing::TempDir()) / "quintrel_not_a_library.dll";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load is tried.
    std::ofstream(text) << "This text file only has a library name.\n";
    EXPECT_EQ(LoadDynamicLibrary(text.c_str()), nullptr);
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorModuleNotFound);
    std::filesystem::remove(text);

    // Null arguments are refused with codes of their own: a null path or name is an invalid
    // parameter, a null library an invalid handle.
    EXPECT_EQ(LoadDynamicLibrary(nullptr), nullptr);
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorInvalidParameter);
    EXPECT_EQ(FindExport(nullptr, "quintrel_test_answer"), nullptr);
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorInvalidHandle);
    EXPECT_FALSE(FreeDynamicLibrary(nullptr));
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorInvalidHandle);

    LibraryHandle library = LoadDynamicLibrary(QUINTREL_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(FindExport(library, nullptr), nullptr);
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorInvalidParameter);
    FreeDynamicLibrary(library);
}

// A loaded library is found at its own folder, also through a link to it
// from elsewhere (an install's "lib.so" name link).
TEST(DynamicLibrary, ModuleDirectoryIsTheFolderOfTheFileHoldingTheAddress) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / "quintrel_module_directory";
    // Creating the link fails if one is left from an earlier run, so the folder is cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path link = folder / "linked.so";
    fs::create_symlink(QUINTREL_TEST_LIBRARY, link);

    LibraryHandle library = LoadDynamicLibrary(link.c_str());
    ASSERT_NE(library, nullptr);
    const void* answer = FindExport(library, "quintrel_test_answer");
    ASSERT_NE(answer, nullptr);
    // The link is resolved: the answer is the folder of the real library, not the one the link
    // stands in.
    EXPECT_EQ(ModuleDirectory(answer), fs::canonical(QUINTREL_TEST_LIBRARY).parent_path().string());
    EXPECT_TRUE(FreeDynamicLibrary(library));

    // A static object lies in the executable's own image, so its address leads to the test
    // program. A variable on the stack would belong to no loaded file.
    static const int local = 0;
    EXPECT_EQ(ModuleDirectory(&local), fs::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(ModuleDirectory(nullptr), "");
    fs::remove_all(folder);
}

}  // namespace
