/*
 * Picks default resource paths by locating the running executable through /proc/self/exe:
 * build-time paths serve the build tree or an unreadable location, while an installed copy joins a
 * relative path to its own folder.
 */
#include "host/run_location.h"

#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// The running program's own folder; empty when it cannot be told.
fs::path OwnDirectory() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

}  // namespace

bool RunsFromBuildTree() {
    const fs::path own = OwnDirectory();
    std::error_code error;
    // With the error argument, a build directory that no longer exists compares as false instead
    // of throwing.
    return !own.empty() && fs::equivalent(own, QUINTREL_BUILD_BIN_DIR, error);
}

std::string DefaultShaderLibrary() {
    if (RunsFromBuildTree()) {
        return QUINTREL_SHADER_LIBRARY;
    }
    const fs::path own = OwnDirectory();
    if (own.empty()) {
        return QUINTREL_SHADER_LIBRARY;
    }
    return (own / QUINTREL_INSTALLED_SHADER_LIBRARY).lexically_normal().string();
}

std::string DefaultEnvironment() {
    const fs::path own = OwnDirectory();
    if (RunsFromBuildTree() || own.empty()) {
        return QUINTREL_STUDIO_ENVIRONMENT;
    }
    return (own / QUINTREL_INSTALLED_STUDIO_ENVIRONMENT).lexically_normal().string();
}

}  // namespace host
