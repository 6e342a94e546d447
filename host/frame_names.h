#pragma once

#include <string>
#include <string_view>

// Output names of a rendered sequence.
namespace host {

// Digits of the frame number when the output name has no "#".
inline constexpr int kDefaultFramePadding = 4;

// The output file of frame in a sequence written to pattern. In the file
// name (directories are left alone) every run of "#" becomes the frame
// number, zero-padded to the length of the run: "wood.####.png" gives
// "wood.0001.png". Without a "#" the number, padded to four digits, goes
// before the extension ("wood.png" gives "wood.0001.png", "wood" gives
// "wood.0001"). A number wider than its padding is written whole. frame
// must not be negative.
std::string FrameFileName(std::string_view pattern, int frame);

}  // namespace host
