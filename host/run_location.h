#pragma once

#include <string>

// Where this quintrel-render runs from: the build tree it was built in, or
// an install tree (wherever that was put or moved to).
namespace host {

// True when the running program lies in the build tree's program directory.
bool RunsFromBuildTree();

// The shader library to load when none is named: in the build tree the
// build's own; installed, the one in the library directory of the same
// install tree, found relative to this program.
std::string DefaultShaderLibrary();

// The studio environment made at build time: in the build tree the build's
// own, installed the one in the data directory of the same install tree.
std::string DefaultEnvironment();

}  // namespace host
