#include "engine/component_directories.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Whether path is a directory listed already under another name (a tree
// installed under /usr/local would have its own directory twice, and the
// registry refuses a library it holds).
bool Listed(const std::vector<ComponentDirectory>& directories, const fs::path& path) {
    std::error_code error;
    for (const ComponentDirectory& listed : directories) {
        // The fixed directory is a Windows path, no host one.
        if (listed.path != kComponentsDirectory && fs::equivalent(listed.path, path, error)) {
            return true;
        }
    }
    return false;
}

// Appends a host directory that is there and not listed already.
void AddIfPresent(std::vector<ComponentDirectory>& directories, const fs::path& path,
                  DirectoryRole role) {
    std::error_code error;
    if (!path.empty() && fs::is_directory(path, error) && !Listed(directories, path)) {
        directories.push_back({path.string(), role});
    }
}

}  // namespace

std::vector<ComponentDirectory> ComponentDirectories(const std::string& libraryDirectory) {
    std::vector<ComponentDirectory> directories{{kComponentsDirectory, DirectoryRole::kShipped}};
    // Only a directory that is there is read: a build tree has none, and
    // its set-up stays as it was.
    if (!libraryDirectory.empty()) {
        AddIfPresent(directories, fs::path(libraryDirectory) / kInstalledComponentsDirectory,
                     DirectoryRole::kShipped);
    }
    AddIfPresent(directories, kLocalComponentsDirectory, DirectoryRole::kWellKnown);
    AddIfPresent(directories, UserComponentsDirectory(), DirectoryRole::kWellKnown);
    // A named directory that is not there stays, to be warned about.
    for (std::string& directory : SplitComponentsPath(std::getenv(kComponentsPathVariable))) {
        if (!Listed(directories, directory)) {
            directories.push_back({std::move(directory), DirectoryRole::kNamed});
        }
    }
    return directories;
}

std::string UserComponentsDirectory() {
    // A relative setting is no place: the XDG rule is to ignore it.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return (fs::path(data) / kUserComponentsDirectory).string();
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return (fs::path(home) / ".local/share" / kUserComponentsDirectory).string();
    }
    return {};
}

std::vector<std::string> SplitComponentsPath(const char* text) {
    std::vector<std::string> directories;
    if (text == nullptr) {
        return directories;
    }
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (!part.empty()) {
            directories.emplace_back(part);
        }
        // Without the npos test, colon + 1 would wrap to 0 after the last part and rest would
        // never shrink. "a::b:" gives "a" and "b".
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return directories;
}
