#pragma once

#include <memory>
#include <string>

#include "quintrel/mi_shader.h"

// The shader library as the renderer loads it: the dynamic library, its five
// entry points and, when it has it, the block entry point.
namespace host {

struct ShaderLibrary {
    decltype(&miSetModuleHandle) setModuleHandle = nullptr;
    decltype(&quintrelMR_version) version = nullptr;
    decltype(&quintrelMR_init) init = nullptr;
    decltype(&quintrelMR) shade = nullptr;
    decltype(&quintrelMR_exit) exit = nullptr;
    decltype(&quintrelMR_block) shadeBlock = nullptr;  // null: a library without it
};

// Loads the library at path and resolves its entry points. The library stays
// loaded until the process ends (the engine inside it lives that long). On
// failure returns false and sets error to a one-line reason.
bool OpenShaderLibrary(const std::string& path, ShaderLibrary* library, std::string* error);

// The handle of the running executable, whose exported renderer functions
// the library binds to.
void* OwnModuleHandle();

}  // namespace host
