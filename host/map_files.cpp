/*
 * Splits one rendered image, which carries its maps side by side in its channels, into files.
 * WriteMaps first builds a list of MapFile plans, one for the whole set when the format can hold
 * it, else one per map, each saying which image channels go in and how they are encoded. WriteFile
 * then carries out one plan: it opens the file, encodes the samples and checks the sample type
 * that resulted. The first failure ends the run.
 */
#include "host/map_files.h"

#include <OpenImageIO/imageio.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "host/image_file_type.h"
#include "host/view_transform.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

// The four vectors run in parallel: entry c describes the file's channel c, and channels[c] is its
// index in the source image.
struct MapFile {
    std::string path;
    std::string map;  // empty: every map in one file
    std::vector<int> channels;
    std::vector<std::string> names;
    std::vector<bool> color;
    std::vector<bool> signedUnit;
};

// One suffix per channel, so the count must equal map.channels: WriteMaps advances through the
// image by this list's length, and a mismatch would shift the maps that follow.
std::vector<std::string> Components(const MapDefinition& map) {
    if (map.channels == 1) {
        return {""};
    }
    if (map.kind == MapKind::kNormal) {
        return {"X", "Y", "Z"};
    }
    return {"R", "G", "B"};
}

bool WriteFile(const MapFile& file, const Image& image, SampleDepth depth,
               const ImageAttributes& attributes, std::string* error) {
    std::unique_ptr<ImageOutput> out = ImageOutput::create(file.path);
    if (!out) {
        *error = "cannot write " + file.path + ": " + FirstLine(OIIO::geterror());
        return false;
    }
    const TypeDesc type = FileSampleType(depth, out->format_name());
    const bool integer = IsIntegerType(type);
    ImageSpec header(image.width, image.height, static_cast<int>(file.channels.size()), type);
    header.channelnames = file.names;
    header.alpha_channel = -1;
    // The first channel can speak for the file because a file with a map name holds that one map;
    // a combined file mixes colour and data and is tagged Linear.
    const bool color = !file.map.empty() && file.color.front();
    header.attribute("oiio:ColorSpace", color && integer              ? "sRGB"
                                        : (color || file.map.empty()) ? "Linear"
                                                                      : "Raw");
    header.attribute("Software", attributes.software);
    header.attribute("quintrel:texture", attributes.textureName);
    header.attribute("quintrel:file", attributes.textureFile);
    char frame[32];
    *std::to_chars(frame, frame + sizeof frame - 1, attributes.frame).ptr = '\0';
    header.attribute("quintrel:frame", frame);
    if (!attributes.tweaks.empty()) {
        header.attribute("quintrel:tweaks", attributes.tweaks);
    }
    if (!file.map.empty()) {
        header.attribute("quintrel:map", file.map);
    }
    for (const auto& [name, value] : attributes.extra) {
        header.attribute(name, value);
    }
    if (!out->open(file.path, header)) {
        *error = "cannot write " + file.path + ": " + FirstLine(out->geterror());
        return false;
    }
    // Encoding follows the type the opened file really has, which may differ from the one asked
    // for.
    const bool written = IsIntegerType(WrittenType(*out));
    const size_t count = file.channels.size();
    std::vector<float> pixels(static_cast<size_t>(image.width) * image.height * count);
    for (size_t p = 0, n = static_cast<size_t>(image.width) * image.height; p < n; ++p) {
        const float* source = &image.pixels[p * image.channels];
        for (size_t c = 0; c < count; ++c) {
            float value = source[file.channels[c]];
            // Zeroed before encoding, so a NaN in a signed map ends as 0.5 in an integer file, not
            // 0.
            if (std::isnan(value)) {
                value = 0.0f;
            }
            if (written) {
                if (file.color[c]) {
                    value = static_cast<float>(LinearToSrgb(value));
                } else if (file.signedUnit[c]) {
                    value = value * 0.5f + 0.5f;
                }
            }
            pixels[p * count + c] = value;
        }
    }
    if (!out->write_image(TypeDesc::FLOAT, pixels.data()) || !out->close()) {
        *error = "cannot write " + file.path + ": " + FirstLine(out->geterror());
        return false;
    }
    // Only an explicit depth is binding; with kDefault the format's own choice stands. On a
    // mismatch the finished file is deleted, and a failed removal is ignored so that the error
    // still names the depth.
    if (depth != SampleDepth::kDefault && WrittenType(*out) != type) {
        std::error_code ignored;
        fs::remove(file.path, ignored);
        *error = "cannot write " + file.path + ": " + out->format_name() +
                 " files do not hold the --depth asked for";
        return false;
    }
    return true;
}

}  // namespace

std::string MapFileName(const std::string& path, const char* map) {
    const fs::path file(path);
    fs::path result = file;
    result.replace_filename(file.stem().string() + "_" + map + file.extension().string());
    return result.string();
}

bool WriteMaps(const std::string& path, const Image& image, const std::vector<MapDefinition>& maps,
               SampleDepth depth, const ImageAttributes& attributes,
               std::vector<std::string>* written, std::string* error) {
    const bool oneFile = HoldsAllOutputs(path);
    std::vector<MapFile> files;
    if (oneFile) {
        files.emplace_back();
        files.back().path = path;
    }
    // Channel 0 is coverage, which goes into no file. The counter runs on across maps and files:
    // basecolor first takes 1 to 3, then metallic takes 4.
    int channel = 1;
    for (const MapDefinition& map : maps) {
        if (!oneFile) {
            files.emplace_back();
            files.back().path = MapFileName(path, map.name);
            files.back().map = map.name;
        }
        MapFile& file = files.back();
        const std::vector<std::string> components = Components(map);
        for (const std::string& component : components) {
            file.channels.push_back(channel++);
            if (oneFile) {
                file.names.push_back(component.empty() ? std::string(map.name)
                                                       : std::string(map.name) + "." + component);
            } else {
                file.names.push_back(component.empty() ? "Y" : component);
            }
            file.color.push_back(map.color);
            file.signedUnit.push_back(map.signedUnit);
        }
    }
    for (const MapFile& file : files) {
        if (!WriteFile(file, image, depth, attributes, error)) {
            return false;
        }
        // Recorded file by file: after a failure the list holds the maps finished before it, which
        // stay on disk.
        if (written != nullptr) {
            written->push_back(file.path);
        }
    }
    return true;
}

}  // namespace host
