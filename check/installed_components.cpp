/*
 * Starts the engine, fills its component registry once and hands back what the engine said
 * meanwhile.
 */
#include "check/installed_components.h"

#include "components/component_registry.h"
#include "engine/component_directories.h"
#include "engine/kve_interface.h"

namespace check {

ComponentSetUp LoadInstalledComponents(const std::string& libraryDirectory) {
    ComponentSetUp setUp;
    // Set up before the engine starts, so that messages of the start are collected too; both ways
    // out take them.
    EngineMessages messages;
    setUp.started = KVE_Initialize() != 0;
    const ComponentRegistry* registry = ComponentRegistry::Shared();
    if (!setUp.started || registry == nullptr) {
        setUp.messages = messages.Take();
        return setUp;
    }
    if (registry->Libraries().empty()) {
        for (const ComponentDirectory& directory : ComponentDirectories(libraryDirectory)) {
            // The load stands left of the || on purpose: the other way round, the first success
            // would keep later directories from being loaded.
            setUp.directory = KVE_LoadComponents(directory.path.c_str()) != 0 || setUp.directory;
        }
        KVE_RebuildCatalogue();
    } else {
        setUp.directory = true;
    }
    setUp.messages = messages.Take();
    return setUp;
}

}  // namespace check
