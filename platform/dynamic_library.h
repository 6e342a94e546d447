#pragma once

#include <cstdint>
#include <string>

// Loading component and renderer libraries, in the shape of LoadLibraryA,
// GetProcAddress and FreeLibrary. Paths are host paths: translate Windows
// paths with ToHostPath first.
namespace platform {

using LibraryHandle = void*;

// Last-error codes, numbered as the Windows codes they stand for.
inline constexpr uint32_t kLibraryErrorNone = 0;
inline constexpr uint32_t kLibraryErrorInvalidHandle = 6;      // null or unknown handle
inline constexpr uint32_t kLibraryErrorInvalidParameter = 87;  // null path or name
inline constexpr uint32_t kLibraryErrorModuleNotFound = 126;   // file missing or not loadable
inline constexpr uint32_t kLibraryErrorProcNotFound = 127;     // no such export in the library

// Loads the library at path (dlopen semantics for the path itself). Returns
// null on failure.
LibraryHandle LoadDynamicLibrary(const char* path);

// Looks up an export by its exact name. Only symbols that the library itself
// defines count, as with GetProcAddress: a symbol that dlsym would find in a
// dependency of the library is reported as not found.
void* FindExport(LibraryHandle library, const char* name);

// Releases one load of the library; false for a null or unknown handle.
bool FreeDynamicLibrary(LibraryHandle library);

// The folder of the loaded file (library or program) that holds address, as
// an absolute path with links resolved; empty when no loaded file holds it.
// Sets no error code.
std::string ModuleDirectory(const void* address);

// The code left by the calling thread's most recent call above: every call
// sets it, 0 on success.
uint32_t LastLibraryError();

}  // namespace platform
