/*
 * Builds the names by which messages refer to nodes and components, looking them up in the
 * registry and the node table.
 */
#include "check/node_names.h"

#include "components/component_registry.h"
#include "model/node_table.h"
#include "model/zeph_node.h"

namespace check {

std::string FileClassName(std::string storedName) {
    // Takes off one blank at most: "Noise " gives "Noise", and a name without a blank stays as it
    // is.
    if (!storedName.empty() && storedName.back() == ' ') {
        storedName.pop_back();
    }
    return storedName;
}

std::string ComponentLabel(const ZephNode& node) {
    const ComponentRegistry* registry = ComponentRegistry::Existing();
    if (registry == nullptr) {
        // Without a registry the whole label is one "?"; with one, class and component fall back
        // separately, so "? ?" is possible.
        return "?";
    }
    return FileClassName(registry->ClassName(node.ClassIndex()).value_or("?")) + " " +
           registry->ComponentName(node.ClassIndex(), node.ComponentIndex()).value_or("?");
}

std::string NodeLabel(const ZephNode& node, const NodeTable& table) {
    const NodeEntry* entry = table.FindByNode(&node);
    return "node " + (entry != nullptr ? std::to_string(entry->id) : std::string("?")) + " (" +
           ComponentLabel(node) + ")";
}

}  // namespace check
