/*
 * Checks two path conversions on tables of inputs. ToHostPath swaps a drive for a host directory
 * taken from the environment, while ShownPath keeps the drive and only tidies separators. They
 * differ on a slash followed by a backslash, which stays two slashes in the first and becomes one
 * in the second.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(WindowsPath, MapsDrivesAndSeparators) {
    setenv("QUINTREL_DRIVE_C", "/tmp/drive_c_root", 1);
    setenv("QUINTREL_DRIVE_E", "", 1);
    unsetenv("QUINTREL_DRIVE_D");
    struct Case {
        const char* windows;
        const char* host;
    };
    // C:wood.tdf gets the slash it lacks after the root, while C: alone gives the bare root. A
    // drive without a root falls back to /opt/quintrel/drive_ and its small letter.
    const Case cases[] = {
        {"C:/KVE/components/windows/\\", "/tmp/drive_c_root/KVE/components/windows//"},
        {"c:\\textures\\wood.tdf", "/tmp/drive_c_root/textures/wood.tdf"},
        {"C:wood.tdf", "/tmp/drive_c_root/wood.tdf"},
        {"C:", "/tmp/drive_c_root"},
        {"D:\\textures\\wood.tdf", "/opt/quintrel/drive_d/textures/wood.tdf"},
        {"E:\\a", "/opt/quintrel/drive_e/a"},  // set but empty counts as unset
        {"textures\\wood.tdf", "textures/wood.tdf"},
        {"/already/host/path", "/already/host/path"},
        {"\\\\server\\share\\x", "//server/share/x"},
        {"1:\\x", "1:/x"},  // not a drive letter
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(platform::ToHostPath(c.windows), c.host);
    }
    // A failed EXPECT_EQ does not end the test, so the variables are removed even after a
    // mismatch.
    unsetenv("QUINTREL_DRIVE_C");
    unsetenv("QUINTREL_DRIVE_E");
}

TEST(WindowsPath, ShowsForwardSlashes) {
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"C:/KVE/components/windows/\\null.dll", "C:/KVE/components/windows/null.dll"},
        {"/usr/lib/quintrel/components\\quintrel_noise.dll",
         "/usr/lib/quintrel/components/quintrel_noise.dll"},
        {"c:\\textures\\wood.tdf", "c:/textures/wood.tdf"},
        {"C:/KVE/components/windows/\\", "C:/KVE/components/windows/"},
        {"\\\\server\\share", "//server/share"},
        {"plain/path", "plain/path"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::ShownPath(c.path), c.shown);
    }
}

}  // namespace
