/*
 * Keeps the catalogue of component classes and creates nodes from it. Libraries are added first,
 * and a catalogue build then loads each one briefly to copy its names and indices. Creating a
 * plug-in node takes a use of its library, which ReleaseNodeLibrary later gives back through the
 * node's catalogue indices. While any library is in use, adding a directory and rebuilding are
 * refused, so the indices held by plug-in nodes keep their meaning.
 */
#include "components/component_registry.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "components/callbacks.h"
#include "components/component_log.h"
#include "components/dynamic_texture.h"
#include "components/t_missing.h"
#include "model/builtin_components.h"
#include "model/zeph_node.h"
#include "platform/directory_search.h"
#include "platform/windows_path.h"

namespace {

std::atomic<ComponentRegistry*> g_registry{nullptr};

// Bounds on what a library may report; beyond them it is taken as broken
// rather than enumerated (a count of two thousand million would otherwise
// hang the host, a text without an end would run off into its memory).
constexpr int32_t kMaxCount = 10000;
// Longest accepted name in bytes, without the terminator.
constexpr size_t kMaxNameLength = 255;

constexpr const char* kLibrarySource = "KVE Component Library";
constexpr const char* kComponentSource = "Component";

std::string Underscored(std::string text) {
    for (char& c : text) {
        if (c == ' ') {
            c = '_';
        }
    }
    return text;
}

// Looks at 256 bytes at most, so a text without an end isn't followed further. A name of 255 bytes
// passes and one of 256 doesn't; an empty name passes too.
bool UsableName(const char* name) {
    return name != nullptr && strnlen(name, kMaxNameLength + 1) <= kMaxNameLength;
}

// The word shown in brackets when a component is missing; other kinds give empty brackets.
const char* MessageKindWord(int32_t kind) {
    switch (kind) {
        case 1:
            return "color";
        case 2:
            return "percent";
        case 3:
            return "bump";
        default:
            return "";
    }
}

}  // namespace

// Creates the registry on first use without a lock. Threads that race may each build one, but only
// one is published. Returns null when construction fails.
ComponentRegistry* ComponentRegistry::Shared() {
    ComponentRegistry* registry = g_registry.load();
    if (registry != nullptr) {
        return registry;
    }
    ComponentRegistry* created = nullptr;
    try {
        created = new ComponentRegistry;
    } catch (...) {
        return nullptr;
    }
    // On failure the exchange writes the published pointer into registry, so the losing thread
    // returns the winner's object.
    if (!g_registry.compare_exchange_strong(registry, created)) {
        delete created;  // another thread was first
        return registry;
    }
    return created;
}

ComponentRegistry* ComponentRegistry::Existing() {
    return g_registry.load();
}

void ComponentRegistry::DestroyShared() {
    // The shared pointer is cleared before the delete, so Existing() already gives null while the
    // destructor runs.
    delete g_registry.exchange(nullptr);
}

ComponentRegistry::ComponentRegistry() : builtinShader_(true) {
    BuildCatalogue();
}

ComponentRegistry::~ComponentRegistry() {
    classes_.clear();
    libraries_.clear();  // unloads, without cleanup for a library in use
    builtinShader_ = false;
}

bool ComponentRegistry::LibrariesInUse() const {
    for (const auto& library : libraries_) {
        if (library->UseCount() >= 1) {
            return true;
        }
    }
    return false;
}

// Compares the path text exactly, including case, so two spellings of one file count as different
// libraries.
ComponentLibrary* ComponentRegistry::FindLibrary(const std::string& path) const {
    for (const auto& library : libraries_) {
        if (library->Path() == path) {
            return library.get();
        }
    }
    return nullptr;
}

// Compares addresses only and never reads through the argument, so a pointer to a library that is
// already gone can be asked about.
bool ComponentRegistry::HoldsLibrary(const ComponentLibrary* library) const {
    for (const auto& held : libraries_) {
        if (held.get() == library) {
            return true;
        }
    }
    return false;
}

// True means that library files were found, not that any was added; each file's outcome goes to
// the report. The catalogue isn't touched, so new components appear only after RebuildCatalogue.
bool ComponentRegistry::LoadLibrariesFromDirectory(const char* directory) {
    if (LibrariesInUse() || directory == nullptr || directory[0] == '\0') {
        return false;
    }
    try {
        // Only a backslash counts as the closing separator.
        std::string path = directory;
        // back() needs a non-empty string, which the test for an empty directory above ensures.
        // "C:\comp" becomes "C:\comp\", so file names can be appended directly.
        if (path.back() != '\\') {
            path += '\\';
        }
        const auto names = platform::FindFiles(platform::ToHostPath(path), "*.dll");
        if (names.empty()) {
            return false;
        }
        for (const std::string& name : names) {
            const std::string full = path + name;
            std::string reason;
            const bool added = AddLibrary(full, &reason);
            const std::string message = (added ? "ADDED - " : "ADD FAILED - ") + full + reason;
            ComponentReport(QM_SEVERITY_NOTE, kLibrarySource, message.c_str());
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Fails for a path already held or a library that doesn't pass its check. Only an unserved
// interface version fills in reason; otherwise it stays as the caller passed it.
bool ComponentRegistry::AddLibrary(const std::string& path, std::string* reason) {
    if (FindLibrary(path) != nullptr) {
        return false;
    }
    auto library = std::make_unique<ComponentLibrary>(path);
    switch (library->Check()) {
        case ComponentLibrary::CheckResult::kUsable:
            break;
        case ComponentLibrary::CheckResult::kInterfaceNotServed:
            *reason = ": built for component interface version " +
                      std::to_string(library->BuiltForInterface()) +
                      ", this engine serves version " + std::to_string(QM_INTERFACE_VERSION);
            return false;
        default:
            return false;
    }
    libraries_.push_back(std::move(library));
    return true;
}

// Every class and component index may change here, so nothing happens while a library is in use.
void ComponentRegistry::RebuildCatalogue() {
    if (LibrariesInUse()) {
        return;
    }
    classes_.clear();
    BuildCatalogue();
}

// Appends to classes_ without clearing it, so callers start from an empty catalogue. The built-in
// class goes in first and gets index 0 when enabled, followed by the libraries in the order they
// were added.
void ComponentRegistry::BuildCatalogue() {
    try {
        if (builtinShader_) {
            classes_.push_back(
                ComponentClass{"Shader ", {{"Torvelle_Shader", kInternalLibrary, 0, 0}}});
        }
        for (const auto& library : libraries_) {
            // Checked again although AddLibrary did so, since the file may have changed since
            // then. A library that fails is skipped for this build but stays in the list.
            if (library->Check() != ComponentLibrary::CheckResult::kUsable ||
                !library->Acquire(&KVE_CallbackLookup)) {
                continue;
            }
            EnumerateLibrary(*library);
            // Balances the Acquire above. No library is in use during a build, so this is the last
            // use: it runs the cleanup and unloads, and the catalogue must hold copies of the
            // names rather than the library's pointers.
            library->Release();
        }
    } catch (const std::bad_alloc&) {
        // What was catalogued stays; the rest is missing until the next build.
    }
}

// Merges one library's classes into the catalogue. The library must be loaded and initialized. A
// bad class or component name skips just that item, and a bad component count just that class,
// while a bad class count gives up the whole library.
void ComponentRegistry::EnumerateLibrary(ComponentLibrary& library) {
    auto numClasses =
        reinterpret_cast<QMComp_NumClasses_Fn>(library.FindExport("QMComp_NumClasses"));
    auto className =
        reinterpret_cast<QMComp_GetClassName_Fn>(library.FindExport("QMComp_GetClassName"));
    auto numComponents =
        reinterpret_cast<QMComp_NumComponents_Fn>(library.FindExport("QMComp_NumComponents"));
    auto componentName =
        reinterpret_cast<QMComp_GetComponentName_Fn>(library.FindExport("QMComp_GetComponentName"));
    if (numClasses == nullptr || className == nullptr || numComponents == nullptr ||
        componentName == nullptr) {
        return;
    }
    const int32_t classCount = numClasses();
    if (classCount < 0 || classCount > kMaxCount) {
        ComponentLog(QM_SEVERITY_ERROR, kComponentSource,
                     "Invalid class count " + std::to_string(classCount) + " - " + library.Path());
        return;
    }
    for (int32_t i = 0; i < classCount; ++i) {
        const char* reported = className(i);
        if (!UsableName(reported)) {
            ComponentLog(QM_SEVERITY_ERROR, kComponentSource,
                         "Invalid class name (null or too long) for class " + std::to_string(i) +
                             " - " + library.Path());
            continue;
        }
        // Blanks inside the name become underscores and one blank is then added at the end, so
        // "Wood Grain" is stored as "Wood_Grain ". FindByName relies on that closing blank.
        const std::string name = Underscored(reported) + " ";
        size_t classIndex = 0;
        // Classes with the same name share one catalogue entry, even across libraries. The
        // catalogue index can therefore differ from the library's own i: class 0 of a second
        // library may land at index 3.
        while (classIndex < classes_.size() && classes_[classIndex].name != name) {
            ++classIndex;
        }
        if (classIndex == classes_.size()) {
            // Added before the component count is known, so a class whose count is refused or 0
            // can stay in the catalogue empty.
            classes_.push_back(ComponentClass{name, {}});
        }
        const int32_t componentCount = numComponents(i);
        if (componentCount < 0 || componentCount > kMaxCount) {
            ComponentLog(QM_SEVERITY_ERROR, kComponentSource,
                         "Invalid component count " + std::to_string(componentCount) + " in " +
                             name + "- " + library.Path());
            continue;
        }
        for (int32_t j = 0; j < componentCount; ++j) {
            const char* reportedComponent = componentName(i, j);
            if (!UsableName(reportedComponent)) {
                ComponentLog(QM_SEVERITY_ERROR, kComponentSource,
                             "Invalid component name (null or too long) for component " +
                                 std::to_string(j) + " of " + name + "- " + library.Path());
                continue;
            }
            std::string component = Underscored(reportedComponent);
            // This reference stays valid because only the component list grows inside this loop;
            // adding to classes_ here could leave it dangling.
            auto& components = classes_[classIndex].components;
            bool known = false;
            for (const ComponentEntry& entry : components) {
                known = known || entry.name == component;
            }
            if (!known) {
                // The first registration wins.
                components.push_back(ComponentEntry{std::move(component), library.Path(), i, j});
            }
        }
    }
}

// Gives both indices as -1 when the class isn't found, a class index with component -1 when only
// the component is unknown, and both when it is found. Names must already have underscores for
// blanks, because the comparison is exact.
void ComponentRegistry::FindByName(const std::string& className, const std::string& componentName,
                                   int32_t* classIndex, int32_t* componentIndex) const {
    *classIndex = -1;
    *componentIndex = -1;
    // Callers pass the class name without the closing blank: "Shader" is looked up as "Shader ".
    const std::string stored = className + " ";
    for (size_t i = 0; i < classes_.size(); ++i) {
        if (classes_[i].name != stored) {
            continue;
        }
        // The first class of the name decides; one without components is
        // not found.
        if (classes_[i].components.empty()) {
            return;
        }
        *classIndex = static_cast<int32_t>(i);
        const auto& components = classes_[i].components;
        for (size_t j = 0; j < components.size(); ++j) {
            if (components[j].name == componentName) {
                *componentIndex = static_cast<int32_t>(j);
                return;
            }
        }
        return;
    }
}

// Returns 0 with a node or 1 with node empty. An unknown name isn't an error: it gets a catalogue
// entry marked as missing, so the node made for it still has a class and component index.
int32_t ComponentRegistry::CreateNodeByName(const char* className, const char* componentName,
                                            int32_t kind, int32_t fresh,
                                            std::unique_ptr<ZephNode>& node) {
    node.reset();
    if (className == nullptr || componentName == nullptr) {
        return 1;
    }
    try {
        int32_t classIndex = -1;
        int32_t componentIndex = -1;
        FindByName(className, componentName, &classIndex, &componentIndex);
        if (classIndex < 0 || componentIndex < 0) {
            // A known class is kept and just gains the missing component; a new class is appended
            // only when the lookup gave none.
            if (classIndex < 0) {
                classes_.push_back(ComponentClass{std::string(className) + " ", {}});
                classIndex = static_cast<int32_t>(classes_.size() - 1);
            }
            auto& components = classes_[classIndex].components;
            // The size before the push is the new entry's index: in a class with 4 components the
            // missing one becomes number 4.
            componentIndex = static_cast<int32_t>(components.size());
            components.push_back(
                ComponentEntry{componentName, kMissingLibrary, classIndex, componentIndex});
        }
        return CreateNodeByIndex(classIndex, componentIndex, kind, fresh, node);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// The bounds-checked way from an index pair to its entry, null when either is out of range. The
// pointer goes into a vector, so it must not be kept across additions or a rebuild.
const ComponentEntry* ComponentRegistry::Entry(int32_t classIndex, int32_t componentIndex) const {
    if (classIndex < 0 || componentIndex < 0 ||
        static_cast<size_t>(classIndex) >= classes_.size()) {
        return nullptr;
    }
    const auto& components = classes_[classIndex].components;
    if (static_cast<size_t>(componentIndex) >= components.size()) {
        return nullptr;
    }
    return &components[componentIndex];
}

// Makes a node in one of three ways, chosen by the entry's library text: the built-in shader, a
// placeholder for a missing component, or a node backed by a plug-in library. Returns 0 on success
// and 1 on failure; kind 0 is refused.
int32_t ComponentRegistry::CreateNodeByIndex(int32_t classIndex, int32_t componentIndex,
                                             int32_t kind, int32_t fresh,
                                             std::unique_ptr<ZephNode>& node) {
    node.reset();
    const ComponentEntry* entry = Entry(classIndex, componentIndex);
    if (entry == nullptr || kind == 0) {
        return 1;
    }
    try {
        if (entry->library == kInternalLibrary) {
            if (!builtinShader_) {
                return 1;
            }
            HookupServer* made = nullptr;
            const int32_t status = MakeBuiltinComponent("Torvelle_Shader", "Color", &made);
            // The cast also gives null for a null pointer, so the test below covers both a failed
            // creation and an object that isn't a ZephNode. In either case the delete goes through
            // made, since shader may be null.
            auto* shader = dynamic_cast<ZephNode*>(made);
            if (status != 0 || shader == nullptr) {
                delete made;
                return 1;
            }
            node.reset(shader);
            node->SetClassIndex(classIndex);
            node->SetComponentIndex(componentIndex);
            return 0;
        }
        if (entry->library == kMissingLibrary) {
            ComponentLog(QM_SEVERITY_WARNING, kComponentSource,
                         "Missing: " + classes_[classIndex].name + " - " + entry->name + " (" +
                             MessageKindWord(kind) + ")");
            node = std::make_unique<T_Missing>(classIndex, componentIndex, kind);
            return 0;
        }
        ComponentLibrary* library = FindLibrary(entry->library);
        // The library has to be loaded and initialized before a node can be built on it. This use
        // belongs to the node and stays taken when creation succeeds.
        if (library == nullptr || !library->Acquire(&KVE_CallbackLookup)) {
            return 1;
        }
        // The plug-in gets its own class and component numbers from the entry, not the catalogue
        // indices, which can differ after classes have been merged.
        std::unique_ptr<T_DynamicTexture> made = T_DynamicTexture::Create(
            library, entry->pluginClassIndex, entry->pluginComponentIndex, kind, fresh);
        if (made == nullptr) {
            // Without a node nobody would give this use back later, and LibrariesInUse would keep
            // blocking rebuilds. If it was the only use, the library unloads again here.
            library->Release();
            return 1;
        }
        // The node carries the catalogue indices, the pair that ReleaseNodeLibrary takes to find
        // the library again.
        made->SetClassIndex(classIndex);
        made->SetComponentIndex(componentIndex);
        node = std::move(made);
        return 0;
    } catch (const std::bad_alloc&) {
        node.reset();
        return 1;
    }
}

// Gives back the use taken when a plug-in node was created, so it must be called once per such
// node. Built-in and missing components hold no library, and for them, as for indices out of
// range, nothing happens.
void ComponentRegistry::ReleaseNodeLibrary(int32_t classIndex, int32_t componentIndex) {
    const ComponentEntry* entry = Entry(classIndex, componentIndex);
    if (entry == nullptr || entry->library == kInternalLibrary ||
        entry->library == kMissingLibrary) {
        return;
    }
    if (ComponentLibrary* library = FindLibrary(entry->library)) {
        library->Release();
    }
}

// Returns the stored form with its closing blank, such as "Shader ", which has to be dropped
// before the name is passed to FindByName.
std::optional<std::string> ComponentRegistry::ClassName(int32_t classIndex) const {
    if (classIndex < 0 || static_cast<size_t>(classIndex) >= classes_.size()) {
        return std::nullopt;
    }
    return classes_[classIndex].name;
}

std::optional<std::string> ComponentRegistry::ComponentName(int32_t classIndex,
                                                            int32_t componentIndex) const {
    const ComponentEntry* entry = Entry(classIndex, componentIndex);
    // A library may report an empty component name, which is catalogued but treated here as having
    // no name.
    if (entry == nullptr || entry->name.empty()) {
        return std::nullopt;
    }
    return entry->name;
}
