#include "frontend/shader_library_directory.h"

#include "platform/dynamic_library.h"

namespace frontend {
namespace {
// Any object of this file lies in the file this code was linked into.
const char kHere = 0;
}  // namespace

std::string ShaderLibraryDirectory() {
    return platform::ModuleDirectory(&kHere);
}

}  // namespace frontend
