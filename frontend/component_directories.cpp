#include "frontend/component_directories.h"

#include <filesystem>
#include <system_error>

#include "platform/dynamic_library.h"

namespace frontend {

std::vector<std::string> ComponentDirectories(const std::string& libraryDirectory) {
    std::vector<std::string> directories{kComponentsDirectory};
    if (libraryDirectory.empty()) {
        return directories;
    }
    // Only a directory that is there is read: a build tree has none, and its
    // set-up stays as it was.
    const std::filesystem::path installed =
        std::filesystem::path(libraryDirectory) / kInstalledComponentsDirectory;
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) {
        directories.push_back(installed.string());
    }
    return directories;
}

namespace {
// Any object of this file lies in the file this code was linked into.
const char kHere = 0;
}  // namespace

std::string ShaderLibraryDirectory() {
    return platform::ModuleDirectory(&kHere);
}

}  // namespace frontend
