#pragma once

#include <string>
#include <vector>

// Where component libraries are loaded from, in order: a component offered
// by more than one directory is taken from the first. Set-up and the check
// read the same list, so that they judge with the same components.

// The fixed directory every set-up reads first.
inline constexpr const char* kComponentsDirectory = "C:/KVE/components/windows/";
// An installed shader library's own components, as a path from the folder
// that holds the library (QUINTREL_INSTALL_COMPONENTS_DIR in
// cmake/QuintrelInstallDirs.cmake).
inline constexpr const char* kInstalledComponentsDirectory = "quintrel/components";
// The environment setting that names more directories, read after those.
inline constexpr const char* kComponentsPathVariable = "QUINTREL_COMPONENTS";

struct ComponentDirectory {
    std::string path;
    // The fixed or the installed directory: these two stand in for each
    // other, so a failure matters only when neither gave a library. The
    // user's own directories (false) are each meant to give one.
    bool shipped = false;
};

// The fixed directory, then libraryDirectory's installed components
// directory when that exists (an empty libraryDirectory adds none), then
// each directory QUINTREL_COMPONENTS names now.
std::vector<ComponentDirectory> ComponentDirectories(const std::string& libraryDirectory);

// The directories of a search path text, in order: parts separated by ":",
// empty parts skipped. None for a null text.
std::vector<std::string> SplitComponentsPath(const char* text);
