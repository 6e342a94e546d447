#pragma once

#include <string>

// Where this quintrel runs from: the build tree it was built in, or an
// install tree (wherever that was put or moved to).
namespace tool {

// True when the running program lies in the build tree's program directory.
bool RunsFromBuildTree();

// The folder that holds the shader library of the install tree this program
// lies in, found relative to the program; empty in the build tree, which has
// no installed components to find.
std::string ShaderLibraryDirectory();

}  // namespace tool
