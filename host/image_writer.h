#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/render_job.h"
#include "host/render_outputs.h"
#include "host/sample_depth.h"

// Writing rendered images through OpenImageIO. The format follows the
// file's extension. An OpenEXR file holds the colour and every extra output
// as named channels of one image; any other format gets one file for the
// colour and one per extra output, named by FileForOutput.
//
// Values are written as the shader gave them: no transfer function, and the
// files are tagged linear (oiio:ColorSpace). Integer files clamp to 0..1
// (NaN becomes 0); outputs with values from -1 to 1 (normals) are mapped to
// 0..1 in them first.
namespace host {

// What the file's attributes record about the render.
struct ImageAttributes {
    std::string software;     // "quintrel-render 0.1.0"
    std::string textureName;  // the texture's own name
    std::string textureFile;  // the file as given
    float frame = 1.0f;
    std::string tweaks;  // "name=value; name=r,g,b; name=ramp", empty for none
    // The colour is scene-linear light (--look pbr): integer files get the
    // filmic view transform on R, G and B and are tagged sRGB; float files
    // keep the light as it is.
    bool viewTransform = false;
    // Further text attributes (name, value), written to every file.
    std::vector<std::pair<std::string, std::string>> extra;
};

// Rows the writer converts at a time.
inline constexpr int kWriterRows = 64;

// Whether OpenImageIO can write files named like path; else false with a
// one-line reason.
bool CanWriteImage(const std::string& path, std::string* error);

// Whether the format of path holds every channel in one file.
bool HoldsAllOutputs(const std::string& path);

// Bytes per sample of a file named like path written at depth (8 for a
// format OpenImageIO cannot write, so an estimate errs on the large side).
size_t SampleBytes(const std::string& path, SampleDepth depth);

// The file of one extra output beside the colour file: the output's name
// (blanks as "_") before the extension, "wood.png" giving "wood.normal.png".
std::string FileForOutput(const std::string& path, std::string_view output);

// Writes image, whose channels are RGBA and then those of outputs in order.
// written receives the files written. On failure returns false with error
// set to a one-line reason.
bool WriteImage(const std::string& path, const Image& image,
                const std::vector<OutputDefinition>& outputs, SampleDepth depth,
                const ImageAttributes& attributes, std::vector<std::string>* written,
                std::string* error);

}  // namespace host
