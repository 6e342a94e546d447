#pragma once

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/typedesc.h>

#include <string>

#include "host/sample_depth.h"

// What the image writers share about a file's samples.
namespace host {

// The sample type a file gets: the --depth asked for, else the format's
// usual one (8 bits for PNG and JPEG, 16 for TIFF, half for OpenEXR, float
// for anything else, as close to the shader's floats as the format goes).
OIIO::TypeDesc FileSampleType(SampleDepth depth, const std::string& format);

// The sample type an opened file really takes, which a format that cannot
// hold the one asked for changes.
OIIO::TypeDesc WrittenType(const OIIO::ImageOutput& out);

// Whether samples of the type are whole numbers (encoded, clamped).
bool IsIntegerType(OIIO::TypeDesc type);

// The first line of a library's message.
std::string FirstLine(std::string text);

}  // namespace host
