/*
 * Turns a colon-separated search path, given directly or read from the environment on each call,
 * into owned directory strings.
 */
#include "frontend/components_path.h"

#include <cstdlib>
#include <string_view>

namespace frontend {

std::vector<std::string> SplitComponentsPath(const char* text) {
    std::vector<std::string> directories;
    if (text == nullptr) {
        return directories;
    }
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (!part.empty()) {
            directories.emplace_back(part);
        }
        // The last part has no colon, and npos + 1 would wrap to 0 and repeat it forever, so it
        // ends the loop explicitly.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return directories;
}

std::vector<std::string> ComponentsPathSetting() {
    return SplitComponentsPath(std::getenv(kComponentsPathVariable));
}

}  // namespace frontend
