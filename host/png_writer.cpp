#include "host/png_writer.h"

#include <png.h>

namespace host {

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    // The simplified API keeps libpng's longjmp error handling inside libpng.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0) {
        *error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace host
