#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::FindExport;
using platform::FreeDynamicLibrary;
using platform::LastLibraryError;
using platform::LibraryHandle;
using platform::LoadDynamicLibrary;

TEST(DynamicLibrary, LoadsCallsAndFrees) {
    LibraryHandle library = LoadDynamicLibrary(QUINTREL_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LastLibraryError(), 0u);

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
    EXPECT_EQ(LoadDynamicLibrary(QUINTREL_TEST_DATA_DIR "/platform/not_a_library.dll"), nullptr);
    EXPECT_EQ(LastLibraryError(), platform::kLibraryErrorModuleNotFound);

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

}  // namespace
