/*
 * Checks the wildcard match by itself and then the file listing built on it, which uses a real
 * folder under the test directory.
 */
#include "platform/directory_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(DirectorySearch, MatchesWildcardsWithoutCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // In "abcbc" the star must give up its first try: "bc" fits right after the a but leaves text
    // over, so the star takes "bc" and the match ends at the end. The long row of a's has no c,
    // which makes a matcher that tries each split of the stars take exponential time.
    const Case cases[] = {
        {"noise.dll", "*.dll", true},
        {"NOISE.DLL", "*.dll", true},
        {".dll", "*.dll", true},
        {"noise.dll.bak", "*.dll", false},
        {"noisedll", "*.dll", false},
        {"a.dll", "?.dll", true},
        {"ab.dll", "?.dll", false},
        {".dll", "?.dll", false},
        {"abc", "a*b*c", true},
        {"abcbc", "a*bc", true},
        {"abcb", "a*bc", false},
        {"", "*", true},
        {"", "?", false},
        {"x", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
        EXPECT_EQ(platform::MatchesPattern(c.name, c.pattern), c.matches);
    }
}

TEST(DirectorySearch, ListsMatchingFilesSortedAndSkipsDirectories) {
    const fs::path dir = fs::path(testing::TempDir()) / "quintrel_directory_search";
    // Leftovers of an interrupted run would show up in the listing.
    fs::remove_all(dir);
    // The directory has a matching name, so only its kind can keep it out.
    fs::create_directories(dir / "folder.dll");
    for (const char* name : {"zeta.dll", "Alpha.DLL", "beta.dll", "notes.txt", "gamma.dll.old"}) {
        std::ofstream(dir / name) << "x";
    }
    const std::vector<std::string> expected = {"Alpha.DLL", "beta.dll", "zeta.dll"};
    EXPECT_EQ(platform::FindFiles(dir.string(), "*.dll"), expected);
    fs::remove_all(dir);
}

TEST(DirectorySearch, MissingDirectoryGivesNothing) {
    EXPECT_TRUE(platform::FindFiles("/nonexistent/quintrel/components", "*.dll").empty());
    EXPECT_TRUE(platform::FindFiles("", "*.dll").empty());
}

}  // namespace
