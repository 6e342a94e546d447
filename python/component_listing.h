#pragma once

#include <string>
#include <vector>

// The component registry as the Python module shows it: each library with
// its classes, their components and every component's controls, the same
// information as `quintrel components`.
namespace pyquintrel {

// The components directory the shader library reads.
inline constexpr const char* kDefaultComponentsDirectory = "C:/KVE/components/windows/";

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

// Loads the libraries of directory (Windows text, or a host path) into the
// registry, once per directory and process. False with a one-line reason
// when the directory cannot be loaded now.
bool UseComponents(const std::string& directory, std::string* problem);

// Every library of the registry with what it provides, in the registry's
// order; controls without the node's transform.
std::vector<LibraryInfo> ListComponents();

}  // namespace pyquintrel
