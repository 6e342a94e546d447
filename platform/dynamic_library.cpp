/*
 * Wraps the dl functions in calls that leave a Windows-style error code for the calling thread. A
 * handle from LoadDynamicLibrary goes to FindExport and finally to FreeDynamicLibrary. Read
 * LastLibraryError before the next of these calls on the same thread, because success overwrites
 * the code with 0.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// Per thread, as GetLastError is.
thread_local uint32_t t_lastError = kLibraryErrorNone;

uint32_t Fail(uint32_t code) {
    t_lastError = code;
    return code;
}

}  // namespace

LibraryHandle LoadDynamicLibrary(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        Fail(kLibraryErrorInvalidParameter);
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call;
    // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
    // afterwards.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    Fail(handle == nullptr ? kLibraryErrorModuleNotFound : kLibraryErrorNone);
    return handle;
}

void* FindExport(LibraryHandle library, const char* name) {
    if (library == nullptr) {
        Fail(kLibraryErrorInvalidHandle);
        return nullptr;
    }
    if (name == nullptr) {
        Fail(kLibraryErrorInvalidParameter);
        return nullptr;
    }
    link_map* own = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) {
        Fail(kLibraryErrorInvalidHandle);
        return nullptr;
    }
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        Fail(kLibraryErrorProcNotFound);
        return nullptr;
    }
    // dlsym also searches the library's dependencies; keep only its own exports.
    Dl_info info{};
    link_map* definer = nullptr;
    // The link map of the object holding the symbol must be the handle's own. If a plug-in merely
    // depends on the maths library, "sin" is found by dlsym but ends as error 127.
    if (dladdr1(symbol, &info, reinterpret_cast<void**>(&definer), RTLD_DL_LINKMAP) == 0 ||
        definer != own) {
        Fail(kLibraryErrorProcNotFound);
        return nullptr;
    }
    Fail(kLibraryErrorNone);
    return symbol;
}

bool FreeDynamicLibrary(LibraryHandle library) {
    // Once the last load is released, pointers obtained from FindExport may dangle.
    if (library == nullptr || dlclose(library) != 0) {
        Fail(kLibraryErrorInvalidHandle);
        return false;
    }
    Fail(kLibraryErrorNone);
    return true;
}

std::string ModuleDirectory(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] == '\0') {
        return {};
    }
    std::error_code error;
    // A relative file name is resolved against the working directory at the time of this call.
    const std::filesystem::path file = std::filesystem::weakly_canonical(info.dli_fname, error);
    return error ? std::string() : file.parent_path().string();
}

uint32_t LastLibraryError() {
    return t_lastError;
}

}  // namespace platform
