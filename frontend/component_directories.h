#pragma once

#include <string>
#include <vector>

// The directories set-up loads component libraries from, in order; a
// component offered by more than one is taken from the first.
namespace frontend {

// The fixed directory every set-up reads first.
inline constexpr const char* kComponentsDirectory = "C:/KVE/components/windows/";
// An installed shader library's own components, as a path from the folder
// that holds the library (QUINTREL_INSTALL_COMPONENTS_DIR in
// cmake/QuintrelInstallDirs.cmake).
inline constexpr const char* kInstalledComponentsDirectory = "quintrel/components";

// The fixed directory, then libraryDirectory's installed components
// directory when that exists. An empty libraryDirectory adds nothing.
std::vector<std::string> ComponentDirectories(const std::string& libraryDirectory);

// The folder that holds this shader library (or the program it is linked
// into); empty when it cannot be told.
std::string ShaderLibraryDirectory();

}  // namespace frontend
