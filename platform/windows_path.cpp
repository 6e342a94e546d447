/*
 * Rewrites path text without checking that anything exists: one mapping swaps a drive prefix for a
 * host folder, the other only tidies separators for display.
 */
#include "platform/windows_path.h"

#include <cstdlib>

namespace platform {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The case arithmetic relies on the caller having checked for an ASCII letter; 'd' and 'D' both
// read QUINTREL_DRIVE_D and fall back to the folder drive_d.
std::string DriveRoot(char letter) {
    const char upper = (letter >= 'a') ? static_cast<char>(letter - 'a' + 'A') : letter;
    const char lower = static_cast<char>(upper - 'A' + 'a');
    std::string variable = "QUINTREL_DRIVE_";
    variable += upper;
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && value[0] != '\0') {
        return value;
    }
    std::string root = "/opt/quintrel/drive_";
    root += lower;
    return root;
}

}  // namespace

std::string ToHostPath(std::string_view path) {
    std::string rest;
    std::string result;
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
        result = DriveRoot(path[0]);
        rest = path.substr(2);
    } else {
        rest = path;
    }
    // Only the text after the drive is converted; a root from the environment is used exactly as
    // set.
    for (char& c : rest) {
        if (c == '\\') {
            c = '/';
        }
    }
    // "C:name" is relative to the drive's root here: there is no current
    // directory per drive.
    if (!result.empty() && !rest.empty() && rest[0] != '/') {
        result += '/';
    }
    result += rest;
    return result;
}

std::string ShownPath(std::string_view path) {
    std::string shown;
    shown.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\') {
            shown += path[i];
        } else if (i == 0 || path[i - 1] != '/') {
            // The index test comes first because a leading backslash has no character before it.
            shown += '/';
        }
    }
    return shown;
}

}  // namespace platform
