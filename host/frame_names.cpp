/*
 * Splits off the directory, then either replaces the "#" runs of the file name or inserts the
 * number before its last dot. Padded makes the digits for both ways.
 */
#include "host/frame_names.h"

#include <algorithm>

namespace host {
namespace {

std::string Padded(int frame, size_t width) {
    std::string digits = std::to_string(frame);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

}  // namespace

std::string FrameFileName(std::string_view pattern, int frame) {
    const size_t slash = pattern.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string result(pattern.substr(0, nameStart));
    const std::string_view name = pattern.substr(nameStart);
    if (name.find('#') != std::string_view::npos) {
        for (size_t i = 0; i < name.size();) {
            if (name[i] != '#') {
                result += name[i++];
                continue;
            }
            // A run that ends the name gives npos, which min turns into the name's size. For
            // "a.##" and frame 7, i is 2 and end is 4, so "07" is added.
            const size_t end = std::min(name.find_first_not_of('#', i), name.size());
            result += Padded(frame, end - i);
            i = end;
        }
        return result;
    }
    // A leading dot names a hidden file, not an extension.
    const size_t dot = name.rfind('.');
    const std::string number = Padded(frame, kDefaultFramePadding);
    // ".wood" with frame 1 gives ".wood.0001", while "a.b.png" is split at its last dot into
    // "a.b.0001.png".
    if (dot == std::string_view::npos || dot == 0) {
        return result + std::string(name) + "." + number;
    }
    return result + std::string(name.substr(0, dot)) + "." + number + std::string(name.substr(dot));
}

}  // namespace host
