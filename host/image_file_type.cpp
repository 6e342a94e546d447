/*
 * Chooses and classifies the sample types of image files for the writers and shortens library
 * messages to one line.
 */
#include "host/image_file_type.h"

namespace host {

using OIIO::TypeDesc;

TypeDesc FileSampleType(SampleDepth depth, const std::string& format) {
    switch (depth) {
        case SampleDepth::kUint8:
            return TypeDesc::UINT8;
        case SampleDepth::kUint16:
            return TypeDesc::UINT16;
        case SampleDepth::kHalf:
            return TypeDesc::HALF;
        case SampleDepth::kFloat:
            return TypeDesc::FLOAT;
        case SampleDepth::kDefault:
            break;
    }
    // Reached only for the default depth. These are OpenImageIO's format names, not extensions, so
    // "jpeg" also covers a .jpg file.
    if (format == "png" || format == "jpeg") {
        return TypeDesc::UINT8;
    }
    if (format == "tiff") {
        return TypeDesc::UINT16;
    }
    if (format == "openexr") {
        return TypeDesc::HALF;
    }
    return TypeDesc::FLOAT;
}

TypeDesc WrittenType(const OIIO::ImageOutput& out) {
    return out.spec().format;
}

bool IsIntegerType(TypeDesc type) {
    // Defined by exclusion: whatever is not half, float or double counts as integer.
    return type.basetype != TypeDesc::HALF && type.basetype != TypeDesc::FLOAT &&
           type.basetype != TypeDesc::DOUBLE;
}

std::string FirstLine(std::string text) {
    const size_t end = text.find('\n');
    if (end != std::string::npos) {
        text.resize(end);
    }
    // Also covers a text that starts with a line break, whose first line is empty.
    return text.empty() ? "unknown reason" : text;
}

}  // namespace host
