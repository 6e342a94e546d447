#pragma once

#include <string>
#include <vector>

#include "host/image_writer.h"
#include "host/map_set.h"
#include "host/render_job.h"
#include "host/sample_depth.h"

// Writing a map set (MapShader's channels) through OpenImageIO. An OpenEXR
// file holds every map as channels of one image ("basecolor.R",
// "metallic", "normal.X", ...), all linear; any other format gets one file
// per map, named by MapFileName. Colour maps (basecolor, emission) are
// sRGB-encoded in integer files and tagged "sRGB", linear in float files and
// tagged "Linear"; data maps are written as they are and tagged "Raw".
namespace host {

// "floor.png" and "basecolor" give "floor_basecolor.png".
std::string MapFileName(const std::string& path, const char* map);

// Writes image (coverage in channel 0, then the maps' channels) to path,
// or to one file per map beside it. written receives the files written. On
// failure returns false with error set to a one-line reason.
bool WriteMaps(const std::string& path, const Image& image, const std::vector<MapDefinition>& maps,
               SampleDepth depth, const ImageAttributes& attributes,
               std::vector<std::string>* written, std::string* error);

}  // namespace host
