// Installs the built-in shader's factory as the engine does when it starts,
// for the tests of the layers below the engine that read or make shaders.

#include "model/builtin_components.h"
#include "shader/builtin_factory.h"

namespace {

struct InstallBuiltinShader {
    InstallBuiltinShader() { SetBuiltinComponentFactory(&CreateBuiltinComponent); }
} installBuiltinShader;

}  // namespace
