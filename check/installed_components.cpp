#include "check/installed_components.h"

#include "components/component_registry.h"
#include "engine/kve_interface.h"

namespace check {

ComponentSetUp LoadInstalledComponents(const char* directory) {
    ComponentSetUp setUp;
    EngineMessages messages;
    setUp.started = KVE_Initialize() != 0;
    const ComponentRegistry* registry = ComponentRegistry::Shared();
    if (!setUp.started || registry == nullptr) {
        setUp.messages = messages.Take();
        return setUp;
    }
    if (registry->Libraries().empty()) {
        setUp.directory = KVE_LoadComponents(directory) != 0;
        KVE_RebuildCatalogue();
    } else {
        setUp.directory = true;
    }
    setUp.messages = messages.Take();
    return setUp;
}

}  // namespace check
