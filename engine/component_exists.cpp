/*
 * Answers whether a document holds a node of a given component, named by class and component. The
 * entry point hands the document clone to a search that turns each node's class and component
 * indices into registered names and compares those with the caller's. The first match ends the
 * search; a missing document or registry counts as no match.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "components/component_registry.h"
#include "engine/global_lock.h"
#include "engine/kve_instance.h"

using namespace kve_detail;

namespace {

// A registered name as callers spell it: blanks where the catalogue has "_".
std::string Spelled(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

bool UsesComponent(Torvelle* document, const std::string& className,
                   const std::string& componentName) {
    const ComponentRegistry* registry = ComponentRegistry::Existing();
    if (document == nullptr || registry == nullptr) {
        return false;
    }
    // Creating nodes in other instances may add catalogue entries; the
    // GlobalLock keeps the catalogue still while it is read.
    GlobalLockHold hold;
    for (const NodeEntry& entry : document->Nodes()) {
        if (entry.node == nullptr || entry.node == document) {
            continue;
        }
        std::optional<std::string> classStored = registry->ClassName(entry.node->ClassIndex());
        std::optional<std::string> componentStored =
            registry->ComponentName(entry.node->ClassIndex(), entry.node->ComponentIndex());
        // Indices without a registered name rule out this node only; the search goes on.
        if (!classStored || !componentStored) {
            continue;
        }
        // One closing blank is dropped from the class name, and before the respelling: "Wood_Maps
        // " compares as "Wood Maps", while "Wood_" keeps its end and compares as "Wood ".
        if (!classStored->empty() && classStored->back() == ' ') {
            classStored->pop_back();
        }
        // Only the registered side is respelled, and the comparison is exact, including case.
        if (Spelled(*classStored) == className && Spelled(*componentStored) == componentName) {
            return true;
        }
    }
    return false;
}

}  // namespace

KVE_Bool kve::ComponentExists(KVE_Instance* instance, const char* className,
                              const char* componentName) {
    // Both names become std::string in the call below, which must not be built from a null
    // pointer.
    if (className == nullptr || componentName == nullptr) {
        return 0;
    }
    return AskClone<KVE_Bool>(instance, "KVE_Instance::ComponentExists()", 0,
                              [&](const LockedTextureNode& node) -> KVE_Bool {
                                  return UsesComponent(node.clone, className, componentName) ? 1
                                                                                             : 0;
                              });
}
