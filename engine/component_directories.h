#pragma once

#include <string>
#include <vector>

// Where component libraries are loaded from, in order: a component offered
// by more than one directory is taken from the first. Set-up, the check and
// the Python module read the same list, so that they judge with the same
// components.

// The fixed directory every set-up reads first.
inline constexpr const char* kComponentsDirectory = "C:/KVE/components/windows/";
// An installed shader library's own components, as a path from the folder
// that holds the library (QUINTREL_INSTALL_COMPONENTS_DIR in
// cmake/QuintrelInstallDirs.cmake).
inline constexpr const char* kInstalledComponentsDirectory = "quintrel/components";
// Components installed for the whole machine beside a packaged quintrel
// (what `cmake --install` of a component puts under /usr/local).
inline constexpr const char* kLocalComponentsDirectory = "/usr/local/lib/quintrel/components";
// The user's own components, below $XDG_DATA_HOME (default ~/.local/share).
inline constexpr const char* kUserComponentsDirectory = "quintrel/components";
// The environment setting that names more directories, read after those.
inline constexpr const char* kComponentsPathVariable = "QUINTREL_COMPONENTS";

enum class DirectoryRole {
    // The fixed or the installed directory: these two stand in for each
    // other, so a failure matters only when neither gave a library.
    kShipped,
    // The machine's or the user's directory, listed only when it is there:
    // one without libraries is no fault.
    kWellKnown,
    // A directory QUINTREL_COMPONENTS names: each is meant to give one.
    kNamed,
};

struct ComponentDirectory {
    std::string path;
    DirectoryRole role = DirectoryRole::kNamed;
};

// The fixed directory; then, each only when it is a directory and not one
// listed before, libraryDirectory's installed components directory (an
// empty libraryDirectory adds none), /usr/local/lib/quintrel/components and
// the user's directory; then each directory QUINTREL_COMPONENTS names now.
std::vector<ComponentDirectory> ComponentDirectories(const std::string& libraryDirectory);

// The user's components directory: $XDG_DATA_HOME/quintrel/components when
// that setting is an absolute path, else ~/.local/share/quintrel/components
// ($HOME); empty when neither setting gives a place.
std::string UserComponentsDirectory();

// The directories of a search path text, in order: parts separated by ":",
// empty parts skipped. None for a null text.
std::vector<std::string> SplitComponentsPath(const char* text);
