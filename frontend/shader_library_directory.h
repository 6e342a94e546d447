#pragma once

#include <string>

namespace frontend {

// The folder that holds this shader library (or the program it is linked
// into); empty when it cannot be told. Set-up and the exported check look
// for installed components from here.
std::string ShaderLibraryDirectory();

}  // namespace frontend
