#include "component_listing.h"

#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "components/component_registry.h"
#include "engine/component_directories.h"
#include "engine/global_lock.h"
#include "engine/kve_interface.h"
#include "engine_messages.h"
#include "install_location.h"
#include "model/control_description.h"
#include "model/interface_description.h"
#include "model/interface_server.h"
#include "model/value_kind.h"
#include "model/zeph_node.h"

namespace pyquintrel {
namespace {

// Python spells the kinds in lower case.
std::string KindName(int32_t kind) {
    const char* name = ValueKindName(kind);
    if (name == nullptr) {
        return std::to_string(kind);
    }
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string WithoutTrailingBlank(std::string name) {
    // Removes one blank at most: a name ending in two keeps the first.
    if (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name;
}

// A node of the component made only to be asked for its controls.
std::vector<ControlInfo> DescribeComponent(ComponentRegistry& registry, int32_t classIndex,
                                           int32_t componentIndex) {
    std::vector<ControlInfo> controls;
    std::unique_ptr<ZephNode> node;
    // Components need not support every kind: the first that makes a node.
    for (int32_t kind = KVE_COLOR; kind <= KVE_BUMP && node == nullptr; ++kind) {
        if (registry.CreateNodeByIndex(classIndex, componentIndex, kind, 1, node) != 0) {
            node.reset();
        }
    }
    if (node == nullptr) {
        return controls;
    }
    const std::unique_ptr<ControlDescription> description(node->DescribeControls(nullptr));
    if (description != nullptr) {
        for (const ControlDescriptionEntry& entry : description->Entries()) {
            // The node's own transform, not a control of the component.
            if (entry.kind == kValueTransform) {
                continue;
            }
            ControlInfo control{entry.name, KindName(entry.kind), entry.linkable, 0.0f, 0.0f};
            ShownRange(entry, &control.minimum, &control.maximum);
            controls.push_back(control);
        }
    }
    return controls;
}

}  // namespace

std::vector<std::string> ComponentDirectoryPaths() {
    std::vector<std::string> paths;
    for (ComponentDirectory& directory : ComponentDirectories(InstalledLibraryDirectory())) {
        paths.push_back(std::move(directory.path));
    }
    return paths;
}

bool UseComponents(const std::string& extra, std::string* problem) {
    static std::mutex mutex;
    static bool listLoaded = false;
    static std::set<std::string> loaded;
    std::lock_guard hold(mutex);
    MessageCollector notes;
    if (KVE_Initialize() == 0) {
        *problem = "the texture engine failed to start";
        return false;
    }
    // The shader library's own directories first, as a render reads them:
    // what a directory given here adds cannot hide an installed component.
    if (!listLoaded && KVE_ComponentsLoaded() == 0) {
        for (const std::string& directory : ComponentDirectoryPaths()) {
            KVE_LoadComponents(directory.c_str());
        }
        KVE_RebuildCatalogue();
        listLoaded = true;
    }
    if (extra.empty() || loaded.count(extra) != 0) {
        return true;
    }
    if (KVE_ComponentsLoaded() != 0) {
        *problem = "the components of " + extra +
                   " cannot be loaded while textures use components of another directory";
        return false;
    }
    // A directory without libraries is looked at again next time.
    if (KVE_LoadComponents(extra.c_str()) != 0) {
        loaded.insert(extra);
    }
    KVE_RebuildCatalogue();
    return true;
}

std::vector<LibraryInfo> ListComponents() {
    std::vector<LibraryInfo> libraries;
    ComponentRegistry* registry = ComponentRegistry::Shared();
    if (registry == nullptr) {
        return libraries;
    }
    // Nodes are made and deleted under the lock that guards the registry
    // while other textures render.
    GlobalLockHold hold;
    MessageCollector discarded;
    // Entered before any component, so the registry's order is kept and a library without
    // components still appears.
    for (const auto& library : registry->Libraries()) {
        libraries.push_back({library->Path(), {}});
    }
    const std::vector<ComponentClass>& classes = registry->Classes();
    for (size_t c = 0; c < classes.size(); ++c) {
        for (size_t k = 0; k < classes[c].components.size(); ++k) {
            const ComponentEntry& entry = classes[c].components[k];
            // Libraries only: not the built-in shader, nor placeholders.
            if (entry.library == kMissingLibrary || entry.library == kInternalLibrary) {
                continue;
            }
            // Looked up afresh for each component, because adding to libraries can move its
            // elements and leave an older pointer dangling.
            LibraryInfo* home = nullptr;
            for (LibraryInfo& library : libraries) {
                if (library.path == entry.library) {
                    home = &library;
                }
            }
            if (home == nullptr) {
                // A component whose library is not among those entered above gets a new entry at
                // the end instead of being lost.
                home = &libraries.emplace_back(LibraryInfo{entry.library, {}});
            }
            home->components.push_back(
                {WithoutTrailingBlank(classes[c].name), entry.name,
                 DescribeComponent(*registry, static_cast<int32_t>(c), static_cast<int32_t>(k))});
        }
    }
    return libraries;
}

}  // namespace pyquintrel
