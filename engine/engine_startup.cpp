#include "engine/engine_startup.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "engine/component_registry_seam.h"
#include "engine/kve_interface.h"
#include "engine/kve_log.h"

namespace {

std::atomic<bool> g_initialised{false};

// Destroys the process-wide engine state in its documented order.
void ExitAction() {
    MinimalComponentRegistry::DestroyShared();
    delete KVE_SetLogger(nullptr);
}

bool RunStartUp() {
    g_initialised.store(false);
    bool ok = false;
    try {
        if (MinimalComponentRegistry::EnsureShared() != nullptr) {
            delete KVE_SetLogger(std::make_unique<KVE_Log>().release());
            // The adapter and setter tables are constant tables: nothing to fill.
            ok = true;
        }
    } catch (...) {
        ok = false;
    }
    g_initialised.store(ok);
    std::atexit(ExitAction);
    return ok;
}

}  // namespace

bool KVE_StartUpSucceeded() {
    return g_initialised.load();
}

KVE_Bool KVE_Initialize() {
    // A function-local static gives the thread-safe once-only run; every
    // caller gets the recorded result.
    static const bool started = RunStartUp();
    return started ? 1 : 0;
}

int32_t KVE_Version() {
    return kKveVersion;
}

KVE_Bool KVE_ComponentsLoaded() {
    MinimalComponentRegistry* registry = MinimalComponentRegistry::EnsureShared();
    return (registry != nullptr && registry->LibrariesInUse()) ? 1 : 0;
}

KVE_Bool KVE_LoadComponents(const char* directory) {
    try {
        MinimalComponentRegistry* registry = MinimalComponentRegistry::EnsureShared();
        return (registry != nullptr && registry->LoadLibrariesFromDirectory(directory)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void KVE_RebuildCatalogue() {
    MinimalComponentRegistry* registry = MinimalComponentRegistry::EnsureShared();
    if (registry != nullptr && !registry->LibrariesInUse()) {
        registry->RebuildCatalogue();
    }
}
