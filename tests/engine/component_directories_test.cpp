// The directories components are loaded from, in order, and the split of a
// QUINTREL_COMPONENTS text.

#include "engine/component_directories.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Empty parts are dropped wherever they stand: in "::/a:::/b:" the leading, repeated and trailing
// colons add nothing, leaving /a and /b. A null text and an empty one both give an empty list.
// What remains is kept as written, so blanks, a trailing slash and a relative path survive.
TEST(ComponentsPath, SplitsAtColonsAndSkipsEmptyParts) {
    struct Case {
        const char* text;
        std::vector<std::string> directories;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {":", {}},
        {"/opt/plugins", {"/opt/plugins"}},
        {"/a:/b/c", {"/a", "/b/c"}},
        {"::/a:::/b:", {"/a", "/b"}},
        {"rel dir:/with space/", {"rel dir", "/with space/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(SplitComponentsPath(c.text), c.directories);
    }
}

// "path" for a shipped directory, "+path" for one of the user's.
std::vector<std::string> Listed(const std::string& libraryDirectory) {
    std::vector<std::string> listed;
    for (const ComponentDirectory& directory : ComponentDirectories(libraryDirectory)) {
        // The prefix puts the shipped flag into the text, so one comparison of string lists checks
        // path, order and origin together.
        listed.push_back((directory.shipped ? "" : "+") + directory.path);
    }
    return listed;
}

// The fixed directory first, the library's installed directory only when it
// is there, and the user's directories last, in their order.
TEST(ComponentDirectories, FixedThenInstalledThenTheUsersOwn) {
    const fs::path library =
        fs::temp_directory_path() / ("quintrel_library_" + std::to_string(getpid()));
    // Compared as text with what ComponentDirectories returns, so it has to be spelled the same
    // way, not merely name the same directory.
    const std::string installed = (library / "quintrel/components").string();
    // The process id keeps runs at the same time apart, but ids are reused, so a folder left by an
    // earlier run is cleared first.
    fs::remove_all(library);
    fs::create_directories(library);

    struct Case {
        const char* what;
        std::string libraryDirectory;
        bool installedExists;
        const char* setting;  // nullptr: unset
        std::vector<std::string> listed;
    };
    const std::string fixed = kComponentsDirectory;
    const Case cases[] = {
        {"no library folder", "", false, nullptr, {fixed}},
        {"no installed directory", library.string(), false, nullptr, {fixed}},
        {"installed", library.string(), true, nullptr, {fixed, installed}},
        {"installed and the setting",
         library.string(),
         true,
         "/plug/a::/plug/b",
         {fixed, installed, "+/plug/a", "+/plug/b"}},
        {"the setting without a library folder", "", false, "/plug/a", {fixed, "+/plug/a"}},
        {"an empty setting", library.string(), true, "", {fixed, installed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder on disk, so each row sets up its own state in both directions
        // instead of relying on the row before.
        if (c.installedExists) {
            fs::create_directories(installed);
        } else {
            fs::remove_all(library / "quintrel");
        }
        // Unset and set to "" are different states of the environment. Both are expected to add no
        // user directory, but they need separate rows to show it.
        if (c.setting != nullptr) {
            setenv(kComponentsPathVariable, c.setting, 1);
        } else {
            unsetenv(kComponentsPathVariable);
        }
        EXPECT_EQ(Listed(c.libraryDirectory), c.listed);
    }
    unsetenv(kComponentsPathVariable);
    fs::remove_all(library);
}

// A file of that name is no directory to read.
TEST(ComponentDirectories, AFileInThePlaceOfTheInstalledDirectoryIsSkipped) {
    const fs::path library =
        fs::temp_directory_path() / ("quintrel_file_" + std::to_string(getpid()));
    fs::create_directories(library / "quintrel");
    { std::ofstream(library / "quintrel/components") << "not a directory\n"; }
    // A setting inherited from the shell would add "+" entries and break the exact comparison
    // below.
    unsetenv(kComponentsPathVariable);
    EXPECT_EQ(Listed(library.string()), std::vector<std::string>{kComponentsDirectory});
    fs::remove_all(library);
}

}  // namespace
