#include <cstdlib>
#include <memory>

#include "components/component_log.h"
#include "components/component_registry.h"
#include "engine/kve_interface.h"
#include "engine/kve_log.h"
#include "fileformat/message_list.h"
#include "model/builtin_components.h"
#include "shader/builtin_factory.h"

namespace {

// The component side logs through the engine's two paths and makes the
// built-in shader through the shader layer's factory: both lie above it.
void InstallComponentSide() {
    ComponentLogSink sink;
    sink.log = &KVE_LogMessage;
    sink.report = &KVE_ReportDirect;
    SetComponentLogSink(sink);
    SetBuiltinComponentFactory(&CreateBuiltinComponent);
}

ComponentRegistry* EngineRegistry() {
    InstallComponentSide();
    return ComponentRegistry::Shared();
}

// Runs at process exit, also after a failed start-up. Destroys the process-wide engine state. The
// shared message list is destroyed by its own exit action, registered when it was created and so
// run after this one.
void ExitAction() {
    ComponentRegistry::DestroyShared();
    delete KVE_SetLogger(nullptr);
}

bool RunStartUp() {
    bool ok = false;
    try {
        if (EngineRegistry() != nullptr && MessageList::EnsureShared()) {
            delete KVE_SetLogger(std::make_unique<KVE_Log>().release());
            // The adapter and setter tables are constant tables: nothing to fill.
            ok = true;
        }
    } catch (...) {
        ok = false;
    }
    std::atexit(ExitAction);
    return ok;
}

}  // namespace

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
    ComponentRegistry* registry = EngineRegistry();
    return (registry != nullptr && registry->LibrariesInUse()) ? 1 : 0;
}

KVE_Bool KVE_LoadComponents(const char* directory) {
    try {
        ComponentRegistry* registry = EngineRegistry();
        return (registry != nullptr && registry->LoadLibrariesFromDirectory(directory)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void KVE_RebuildCatalogue() {
    ComponentRegistry* registry = EngineRegistry();
    if (registry != nullptr && !registry->LibrariesInUse()) {
        registry->RebuildCatalogue();
    }
}
