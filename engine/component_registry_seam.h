#pragma once

#include <cstdint>

// The engine's minimal component registry, standing in until the real
// registry with its library loading and catalogue exists. It holds no
// libraries: nothing is ever in use, every library found is reported as a
// failed add, and there is no catalogue to rebuild.
class MinimalComponentRegistry {
  public:
    // The process-wide registry, created on first use; null when it cannot
    // be created.
    static MinimalComponentRegistry* EnsureShared();

    // Destroys the process-wide registry (process exit).
    static void DestroyShared();

    // True when a live node holds a library: never, while no library can be
    // loaded.
    bool LibrariesInUse() const { return false; }

    // Lists "*.dll" in directory (Windows text, mapped to the host for the
    // search) and reports "ADD FAILED - " with the full Windows path of each
    // library found (nothing can be added yet). True when at least one
    // library was found.
    bool LoadLibrariesFromDirectory(const char* directory);

    // Nothing to rebuild while there is no catalogue.
    void RebuildCatalogue() {}
};
