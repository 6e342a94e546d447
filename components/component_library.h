#pragma once

#include <cstdint>
#include <string>

#include "components/component_abi.h"
#include "platform/dynamic_library.h"

// One plug-in library file. It is loaded while its use count is above 0 (and
// briefly while it is checked); every period of use begins with its
// initialize export and ends with its cleanup export.
class ComponentLibrary {
  public:
    // The seven exports without which a library is not added, in the order
    // in which they are resolved.
    static constexpr int kRequiredExportCount = 7;
    static const char* const kRequiredExports[kRequiredExportCount];

    // path is Windows text; ".dll" is appended when it holds no ".".
    explicit ComponentLibrary(std::string path);
    // Unloads without the cleanup call (process end).
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    const std::string& Path() const { return path_; }
    int32_t UseCount() const { return useCount_; }
    bool IsLoaded() const { return module_ != nullptr; }

    // The optional export that names the interface version a library was
    // built for: a 32-bit integer, read without calling into the library.
    static constexpr const char* kInterfaceVersionExport = "QMComp_InterfaceVersion";

    enum class CheckResult { kUsable, kNotLoadable, kInterfaceNotServed, kExportMissing };

    // Loads the file, reads the interface version it was built for before
    // anything else, then resolves the required exports, stopping at the
    // first missing one. A library built for a version this engine does not
    // serve (above QM_INTERFACE_VERSION, or below 1) is refused before its
    // exports are looked at; one without the export is taken as built for
    // this version. Calls nothing in the library. The library is left as
    // loaded or unloaded as it was.
    CheckResult Check();
    // The version the last check read; 0 when the library declares none.
    int32_t BuiltForInterface() const { return builtFor_; }
    // Takes one use. A library that is not loaded is loaded and initialized
    // with lookup first; false when that fails (it is then unloaded).
    bool Acquire(CallbackLookup lookup);
    // Gives back one use; the last one calls the cleanup export and unloads.
    void Release();
    // An export of the loaded library, or null.
    void* FindExport(const char* name) const;

  private:
    void Unload();

    std::string path_;
    platform::LibraryHandle module_ = nullptr;
    int32_t useCount_ = 0;
    int32_t builtFor_ = 0;
};
