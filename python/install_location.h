#pragma once

#include <string>

// Where an installed module finds the shader library's folder, and so the
// install tree's components directory beside it.
namespace pyquintrel {

// The library folder of the install tree this module is part of; empty for
// the module of a build tree, which has no components directory there.
std::string InstalledLibraryDirectory();

}  // namespace pyquintrel
