#include "tools/quintrel/run_location.h"

#include <filesystem>
#include <system_error>

namespace tool {
namespace {

namespace fs = std::filesystem;

// The running program's own folder; empty when it cannot be told. Not the
// program's name as invoked: that may be a bare name found on the PATH.
fs::path OwnDirectory() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

}  // namespace

bool RunsFromBuildTree() {
    const fs::path own = OwnDirectory();
    std::error_code error;
    return !own.empty() && fs::equivalent(own, QUINTREL_BUILD_BIN_DIR, error);
}

std::string ShaderLibraryDirectory() {
    const fs::path own = OwnDirectory();
    if (own.empty() || RunsFromBuildTree()) {
        return {};
    }
    return (own / QUINTREL_INSTALLED_LIBRARY_DIR).lexically_normal().string();
}

}  // namespace tool
