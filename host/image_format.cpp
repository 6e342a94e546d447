/*
 * Compares the lower-cased text after the last dot of the file name with the extensions that can
 * be written.
 */
#include "host/image_format.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace host {

ImageFormat FindImageFormat(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    // Directories go first, so the dot in "out.png/wood" is not taken for an extension.
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return ImageFormat::kUnknown;
    }
    std::string extension(name.substr(dot + 1));
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" ? ImageFormat::kPng : ImageFormat::kUnknown;
}

const char* WrittenImageExtensions() {
    return ".png";
}

}  // namespace host
