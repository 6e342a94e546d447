#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/component_library.h"

class ZephNode;

// Library texts of catalogue entries that no library file provides.
inline constexpr const char* kInternalLibrary = "Internal";
inline constexpr const char* kMissingLibrary = "Missing";

// One component of a class, as the catalogue knows it.
struct ComponentEntry {
    std::string name;     // blanks turned into "_"
    std::string library;  // the providing library's path, "Internal" or "Missing"
    int32_t pluginClassIndex = 0;
    int32_t pluginComponentIndex = 0;
};

// One class: its stored name ends in one blank, which is part of every
// lookup ("My Noise" is stored as "My_Noise ").
struct ComponentClass {
    std::string name;
    std::vector<ComponentEntry> components;
};

// The process-wide catalogue of components and the libraries that provide
// them. Positions in the class list are the class indexes of every node,
// positions in a class's component list its component indexes; they change
// only at a rebuild, which waits until no library is in use.
//
// The registry has no lock: loading, rebuilding and creating nodes for a file
// happen during single-threaded set-up; copies and deletions of nodes during
// rendering run under the engine's global lock.
class ComponentRegistry {
  public:
    // Created on first call, its catalogue then holding only the built-in
    // shader; null if it cannot be created.
    static ComponentRegistry* Shared();
    // The registry if it exists; never creates one (node destructors use it,
    // and may run after process-end destruction).
    static ComponentRegistry* Existing();
    // Process end: the catalogue is dropped and every library unloaded, one
    // still in use without its cleanup call.
    static void DestroyShared();

    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // Adds every "*.dll" of directory (Windows text), each reported with
    // "ADDED - " or "ADD FAILED - " and its full path; a library built for a
    // component interface this engine does not serve is refused with both
    // versions after the path. False while a library
    // is in use, for an empty path, and when the directory held no library.
    bool LoadLibrariesFromDirectory(const char* directory);
    bool LibrariesInUse() const;
    // Drops the catalogue (placeholder entries too) and builds it anew from
    // the libraries; does nothing while any library is in use.
    void RebuildCatalogue();

    // Status 0 with the new node, or 1 with none. Names are compared as they
    // stand; the class name is given without its trailing blank. A component
    // that no library provides gets a "Missing" entry and a placeholder node.
    int32_t CreateNodeByName(const char* className, const char* componentName, int32_t kind,
                             int32_t fresh, std::unique_ptr<ZephNode>& node);
    int32_t CreateNodeByIndex(int32_t classIndex, int32_t componentIndex, int32_t kind,
                              int32_t fresh, std::unique_ptr<ZephNode>& node);
    // Gives back the library use of a component node that goes away.
    void ReleaseNodeLibrary(int32_t classIndex, int32_t componentIndex);

    // The stored class name, with its trailing blank; none out of range.
    std::optional<std::string> ClassName(int32_t classIndex) const;
    // The stored component name; none out of range or when it is empty.
    std::optional<std::string> ComponentName(int32_t classIndex, int32_t componentIndex) const;

    // The catalogue and the libraries, for inspection.
    const std::vector<ComponentClass>& Classes() const { return classes_; }
    const std::vector<std::unique_ptr<ComponentLibrary>>& Libraries() const { return libraries_; }
    // The library with exactly that path, or none.
    ComponentLibrary* FindLibrary(const std::string& path) const;
    // Whether library is one of this registry's.
    bool HoldsLibrary(const ComponentLibrary* library) const;

  private:
    ComponentRegistry();

    // Adds the library at path; on failure reason may get a text that says
    // why, to follow the path in the report (else it stays empty).
    bool AddLibrary(const std::string& path, std::string* reason);
    void BuildCatalogue();
    void EnumerateLibrary(ComponentLibrary& library);
    // The class and component of those names; -1 for what is not found.
    void FindByName(const std::string& className, const std::string& componentName,
                    int32_t* classIndex, int32_t* componentIndex) const;
    const ComponentEntry* Entry(int32_t classIndex, int32_t componentIndex) const;

    bool builtinShader_ = false;
    std::vector<ComponentClass> classes_;
    std::vector<std::unique_ptr<ComponentLibrary>> libraries_;
};
