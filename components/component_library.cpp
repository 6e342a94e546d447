/*
 * Keeps one plug-in library file loaded for as long as somebody uses it. Check opens the file
 * through a separate handle to judge it, while Acquire and Release count uses of the main handle
 * and run the initialize and cleanup exports at the first and last use. Exports can be looked up
 * only between those two, and their addresses become invalid once the library unloads.
 */
#include "components/component_library.h"

#include <cstring>
#include <utility>

#include "platform/windows_path.h"

const char* const ComponentLibrary::kRequiredExports[kRequiredExportCount] = {
    "QMComp_Initialize",    "QMComp_Cleanup",          "QMComp_NumClasses",   "QMComp_GetClassName",
    "QMComp_NumComponents", "QMComp_GetComponentName", "QMComp_SupportsType",
};

namespace {

platform::LibraryHandle LoadByWindowsPath(const std::string& path) {
    return platform::LoadDynamicLibrary(platform::ToHostPath(path).c_str());
}

}  // namespace

ComponentLibrary::ComponentLibrary(std::string path) : path_(std::move(path)) {
    if (path_.find('.') == std::string::npos) {
        path_ += ".dll";
    }
}

ComponentLibrary::~ComponentLibrary() {
    Unload();
}

ComponentLibrary::CheckResult ComponentLibrary::Check() {
    // A handle of its own: the check leaves a library in use exactly as it
    // found it.
    platform::LibraryHandle handle = LoadByWindowsPath(path_);
    if (handle == nullptr) {
        return CheckResult::kNotLoadable;
    }
    CheckResult result = CheckResult::kUsable;
    // Cleared on each check, so a version read earlier doesn't linger when the file no longer
    // declares one.
    builtFor_ = 0;
    // First, so that a library for a newer engine is refused for that and
    // not for whatever else it lacks.
    if (const void* version = platform::FindExport(handle, kInterfaceVersionExport)) {
        // The export is the address of data inside the library, so the number is copied out before
        // the handle is freed below.
        std::memcpy(&builtFor_, version, sizeof builtFor_);
        if (builtFor_ < 1 || builtFor_ > QM_INTERFACE_VERSION) {
            result = CheckResult::kInterfaceNotServed;
        }
    }
    for (const char* name : kRequiredExports) {
        if (result != CheckResult::kUsable) {
            break;
        }
        if (platform::FindExport(handle, name) == nullptr) {
            result = CheckResult::kExportMissing;
        }
    }
    platform::FreeDynamicLibrary(handle);
    return result;
}

bool ComponentLibrary::Acquire(CallbackLookup lookup) {
    if (module_ != nullptr) {
        ++useCount_;
        return true;
    }
    module_ = LoadByWindowsPath(path_);
    if (module_ == nullptr) {
        return false;
    }
    auto initialize = reinterpret_cast<QMComp_Initialize_Fn>(FindExport("QMComp_Initialize"));
    // A failed initialize unloads without the cleanup call, because cleanup only pairs with an
    // initialize that succeeded. The use count is still 0 here.
    if (initialize == nullptr || initialize(lookup) == 0) {
        Unload();
        return false;
    }
    ++useCount_;
    return true;
}

void ComponentLibrary::Release() {
    if (module_ == nullptr) {
        return;
    }
    // With two uses the first Release goes from 2 to 1 and stops here; the second reaches 0 and
    // runs the cleanup, which must come before Unload because it is code in the library.
    if (--useCount_ > 0) {
        return;
    }
    useCount_ = 0;
    if (auto cleanup = reinterpret_cast<QMComp_Cleanup_Fn>(FindExport("QMComp_Cleanup"))) {
        cleanup();
    }
    Unload();
}

void* ComponentLibrary::FindExport(const char* name) const {
    if (module_ == nullptr) {
        return nullptr;
    }
    return platform::FindExport(module_, name);
}

void ComponentLibrary::Unload() {
    if (module_ != nullptr) {
        platform::FreeDynamicLibrary(module_);
        module_ = nullptr;
    }
    useCount_ = 0;
}
