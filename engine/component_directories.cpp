/*
 * Builds the ordered list of directories to load components from, and splits the search path text
 * that supplies its last entries. The environment is read again on each call, so a changed setting
 * shows in the next list.
 */
#include "engine/component_directories.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

std::vector<ComponentDirectory> ComponentDirectories(const std::string& libraryDirectory) {
    std::vector<ComponentDirectory> directories{{kComponentsDirectory, true}};
    if (!libraryDirectory.empty()) {
        // Only a directory that is there is read: a build tree has none, and
        // its set-up stays as it was.
        const std::filesystem::path installed =
            std::filesystem::path(libraryDirectory) / kInstalledComponentsDirectory;
        // With an error code, is_directory answers false instead of throwing, so a directory that
        // cannot be examined is left out.
        std::error_code error;
        if (std::filesystem::is_directory(installed, error)) {
            directories.push_back({installed.string(), true});
        }
    }
    for (std::string& directory : SplitComponentsPath(std::getenv(kComponentsPathVariable))) {
        directories.push_back({std::move(directory), false});
    }
    return directories;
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
