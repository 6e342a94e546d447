#include "install_location.h"

#include <filesystem>
#include <system_error>

#include "platform/dynamic_library.h"

namespace pyquintrel {
namespace {
// Any object of this file lies in the extension this code was linked into.
const char kHere = 0;
}  // namespace

std::string InstalledLibraryDirectory() {
    namespace fs = std::filesystem;
    const std::string own = platform::ModuleDirectory(&kHere);
    std::error_code error;
    if (own.empty() || fs::equivalent(own, QUINTREL_PYTHON_BUILD_DIR, error)) {
        return {};
    }
    return (fs::path(own) / QUINTREL_PYTHON_TO_LIBRARY).lexically_normal().string();
}

}  // namespace pyquintrel
