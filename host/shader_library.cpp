/*
 * Opens a shader library through the dynamic loader and fills a table of function pointers from
 * it. Five names are required and one is optional. The handle is not handed back, so callers
 * cannot unload the library through this interface.
 */
#include "host/shader_library.h"

#include <dlfcn.h>

namespace host {
namespace {

template <class Function>
bool Resolve(void* handle, const char* name, Function* out, std::string* error) {
    // The cast type is deduced from the table field, so each pointer gets its declared signature.
    // On failure the field is left as it was.
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        *error = std::string("no export ") + name;
        return false;
    }
    *out = reinterpret_cast<Function>(address);
    return true;
}

}  // namespace

bool OpenShaderLibrary(const std::string& path, ShaderLibrary* library, std::string* error) {
    // RTLD_NOW makes unresolved functions fail here rather than at their first call during a
    // render.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "unknown reason";
        return false;
    }
    // Our extension: a library without it is shaded sample by sample.
    library->shadeBlock =
        reinterpret_cast<decltype(&quintrelMR_block)>(dlsym(handle, "quintrelMR_block"));
    // The chain stops at the first missing export, which is the one error names.
    return Resolve(handle, "miSetModuleHandle", &library->setModuleHandle, error) &&
           Resolve(handle, "quintrelMR_version", &library->version, error) &&
           Resolve(handle, "quintrelMR_init", &library->init, error) &&
           Resolve(handle, "quintrelMR", &library->shade, error) &&
           Resolve(handle, "quintrelMR_exit", &library->exit, error);
}

void* OwnModuleHandle() {
    return dlopen(nullptr, RTLD_NOW);
}

}  // namespace host
