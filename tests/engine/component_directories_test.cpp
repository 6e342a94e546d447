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

// Empty parts vanish wherever they stand, and a null text, which is what getenv gives for an unset
// variable, counts as an empty one. Spaces and a trailing slash stay as written.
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

// "path" for a shipped directory, "~path" for the machine's or the user's,
// "+path" for one QUINTREL_COMPONENTS names. The machine's directory is
// left out: whether it is there is the machine's business.
std::vector<std::string> Listed(const std::string& libraryDirectory) {
    std::vector<std::string> listed;
    for (const ComponentDirectory& directory : ComponentDirectories(libraryDirectory)) {
        // The role is still checked before the entry is dropped, so the lists compare equal on
        // machines with and without this directory.
        if (directory.path == kLocalComponentsDirectory) {
            EXPECT_EQ(directory.role, DirectoryRole::kWellKnown);
            continue;
        }
        // A role that is neither shipped nor well known falls through to "+".
        const char* mark = directory.role == DirectoryRole::kShipped     ? ""
                           : directory.role == DirectoryRole::kWellKnown ? "~"
                                                                         : "+";
        listed.push_back(mark + directory.path);
    }
    return listed;
}

// Null and "" are different cases here: null removes the variable, while "" leaves it set to an
// empty value.
void SetOrUnset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// The fixed directory first, the library's installed directory and the
// user's own only when they are there, and the named directories last, in
// their order.
TEST(ComponentDirectories, FixedThenInstalledThenTheUsersThenTheNamed) {
    // The process id keeps test runs going on at the same time out of each other's directories.
    const fs::path scratch =
        fs::temp_directory_path() / ("quintrel_library_" + std::to_string(getpid()));
    const fs::path library = scratch / "lib";
    const fs::path data = scratch / "data";
    const fs::path home = scratch / "home";
    const std::string installed = (library / "quintrel/components").string();
    const std::string user = (data / "quintrel/components").string();
    const std::string homeUser = (home / ".local/share/quintrel/components").string();
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(scratch);
    // Only the bare library folder is made here; the loop adds or removes the installed directory
    // below it for each case. The two user directories exist throughout.
    fs::create_directories(library);
    fs::create_directories(user);
    fs::create_directories(homeUser);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // Points HOME into the scratch tree, so the real user's components cannot enter the lists.
    setenv("HOME", home.c_str(), 1);

    struct Case {
        const char* what;
        std::string libraryDirectory;
        bool installedExists;
        const char* setting;  // nullptr: unset
        const char* dataHome;
        std::vector<std::string> listed;
    };
    const std::string fixed = kComponentsDirectory;
    // Never created. As XDG_DATA_HOME it hides the user's directory, and since it is an absolute
    // path the lookup does not fall back to the one below HOME either.
    const std::string none = (scratch / "nothing").string();
    // Names the installed directory twice and the user's with a trailing slash. Only /plug/a is
    // new, so it alone gets a "+" entry, and the slash must not make the user's directory look
    // like another one.
    const std::string twice = installed + ":/plug/a:" + user + "/:" + installed;
    // Each expected list starts with the fixed directory. In the last case the library folder is
    // the data folder itself, written with a trailing slash, so both lookups reach one directory;
    // it appears once, unmarked, because the shipped role comes first.
    const Case cases[] = {
        {"no library folder", "", false, nullptr, none.c_str(), {fixed}},
        {"no installed directory", library.string(), false, nullptr, none.c_str(), {fixed}},
        {"installed", library.string(), true, nullptr, none.c_str(), {fixed, installed}},
        {"installed and the setting",
         library.string(),
         true,
         "/plug/a::/plug/b",
         none.c_str(),
         {fixed, installed, "+/plug/a", "+/plug/b"}},
        {"the setting without a library folder",
         "",
         false,
         "/plug/a",
         none.c_str(),
         {fixed, "+/plug/a"}},
        {"an empty setting", library.string(), true, "", none.c_str(), {fixed, installed}},
        {"the user's directory",
         library.string(),
         true,
         "/plug/a",
         data.c_str(),
         {fixed, installed, "~" + user, "+/plug/a"}},
        {"no XDG_DATA_HOME: below HOME", "", false, nullptr, nullptr, {fixed, "~" + homeUser}},
        {"a relative XDG_DATA_HOME is ignored",
         "",
         false,
         nullptr,
         "data",
         {fixed, "~" + homeUser}},
        {"a named directory that is listed already",
         library.string(),
         true,
         twice.c_str(),
         data.c_str(),
         {fixed, installed, "~" + user, "+/plug/a"}},
        {"the user's directory is the installed one",
         (data / "").string(),
         false,
         nullptr,
         data.c_str(),
         {fixed, (data / "quintrel/components").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets the directory and both variables afresh, so the cases do not depend on
        // their order.
        if (c.installedExists) {
            fs::create_directories(installed);
        } else {
            // Removes the whole quintrel folder, which an earlier case may have created.
            fs::remove_all(library / "quintrel");
        }
        // Set before the call, because Listed passes only the library folder and the rest has to
        // come from the environment.
        SetOrUnset(kComponentsPathVariable, c.setting);
        SetOrUnset("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Listed(c.libraryDirectory), c.listed);
    }
    unsetenv(kComponentsPathVariable);
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(scratch);
}

// A file of that name is no directory to read.
TEST(ComponentDirectories, AFileInThePlaceOfTheInstalledDirectoryIsSkipped) {
    const fs::path library =
        fs::temp_directory_path() / ("quintrel_file_" + std::to_string(getpid()));
    // Makes the parent only, so that the name components is free for a plain file.
    fs::create_directories(library / "quintrel");
    { std::ofstream(library / "quintrel/components") << "not a directory\n"; }
    // With no named directories and a data home that does not exist, the file is the only other
    // candidate, and the list must hold just the fixed directory.
    unsetenv(kComponentsPathVariable);
    setenv("XDG_DATA_HOME", "/nonexistent/quintrel_data", 1);
    EXPECT_EQ(Listed(library.string()), std::vector<std::string>{kComponentsDirectory});
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(library);
}

}  // namespace
