#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/kve_interface.h"
#include "tests/engine/message_capture.h"

namespace {

namespace fs = std::filesystem;

CapturedMessage AddFailed(const std::string& path) {
    return {nullptr, 3, "KVE Component Library", "ADD FAILED - " + path};
}

// No library can be added yet: each one found is reported as a failed add
// under its Windows path. Loading answers whether the directory held any
// library, not whether the adds succeeded.
TEST(KveComponents, LibrariesFoundAreReportedAndNothingLoads) {
    const fs::path drive = fs::path(testing::TempDir()) / "quintrel_components_drive_c";
    const fs::path components = drive / "KVE" / "components" / "windows";
    fs::remove_all(drive);
    fs::create_directories(components / "folder.dll");
    for (const char* name : {"Noise.dll", "BROKEN.DLL", "readme.txt"}) {
        std::ofstream(components / name) << "x";
    }
    setenv("QUINTREL_DRIVE_C", drive.c_str(), 1);
    MessageCapture capture;

    EXPECT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
    const std::vector<CapturedMessage> slashPath = {
        AddFailed("C:/KVE/components/windows/\\BROKEN.DLL"),
        AddFailed("C:/KVE/components/windows/\\Noise.dll"),
    };
    EXPECT_EQ(capture.Take(), slashPath);

    EXPECT_EQ(KVE_LoadComponents("C:\\KVE\\components\\windows\\"), 1);
    const std::vector<CapturedMessage> backslashPath = {
        AddFailed("C:\\KVE\\components\\windows\\BROKEN.DLL"),
        AddFailed("C:\\KVE\\components\\windows\\Noise.dll"),
    };
    EXPECT_EQ(capture.Take(), backslashPath);

    EXPECT_EQ(KVE_ComponentsLoaded(), 0);
    KVE_RebuildCatalogue();

    // A directory without libraries (it holds only a folder), a missing one, no name.
    for (const char* directory :
         {"C:\\KVE", "C:\\KVE\\missing", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(KVE_LoadComponents(directory), 0);
    }
    EXPECT_TRUE(capture.Take().empty());
    unsetenv("QUINTREL_DRIVE_C");
    fs::remove_all(drive);
}

}  // namespace
