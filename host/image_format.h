#pragma once

#include <string_view>

// Which image format an output file name asks for: its extension decides,
// in any letter case. Only PNG is written so far.
namespace host {

enum class ImageFormat { kUnknown, kPng };

// The format for the extension of the file name's last part ("wood.png",
// "out/wood.PNG"); kUnknown for any other extension or none ("wood",
// "wood.png/x").
ImageFormat FindImageFormat(std::string_view fileName);

// The extensions written, for messages: ".png".
const char* WrittenImageExtensions();

}  // namespace host
