#pragma once

#include <string>
#include <vector>

// The component registry as the Python module shows it: each library with
// its classes, their components and every component's controls, the same
// information as `quintrel components`.
namespace pyquintrel {

struct ControlInfo {
    std::string name;
    std::string kind;  // "integer", "float", ... "spline"
    bool linkable = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

struct ComponentInfo {
    std::string className;  // without the stored trailing blank
    std::string name;
    std::vector<ControlInfo> controls;
};

struct LibraryInfo {
    std::string path;  // as the registry has it
    std::vector<ComponentInfo> components;
};

// The directories the shader library reads components from, in its order,
// with this module's install tree standing for the library's.
std::vector<std::string> ComponentDirectoryPaths();

// Loads the libraries of those directories into the registry, once per
// process, and then those of extra (Windows text, or a host path) unless it
// is empty, once per directory. False with a one-line reason when extra
// cannot be loaded now.
bool UseComponents(const std::string& extra, std::string* problem);

// Every library of the registry with what it provides, in the registry's
// order; controls without the node's transform.
std::vector<LibraryInfo> ListComponents();

}  // namespace pyquintrel
