/*
 * Writes a rendered image as one file or as several. WriteImage asks OpenImageIO which format the
 * path selects and lays out one plan per file: OpenEXR takes all channels in a single file, while
 * other formats get a colour file and a further file for each output. WriteFile then carries out
 * each plan, picking its channels out of the shared image and converting them band by band. The
 * image must hold RGBA in channels 0 to 3, followed by the channels of the outputs in their order.
 */
#include "host/image_writer.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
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

// One file's worth: which of the image's channels, under which names.
struct FilePlan {
    std::string path;
    std::string output;  // empty for the colour file
    // Source channels in the image. This list, names and signedUnit run in parallel, one entry for
    // each channel of the file.
    std::vector<int> channels;
    std::vector<std::string> names;
    // True where values run from -1 to 1 and must be remapped before they go into an integer file.
    std::vector<bool> signedUnit;
};

const char* DepthName(TypeDesc type) {
    if (type == TypeDesc::UINT8) {
        return "8";
    }
    if (type == TypeDesc::UINT16) {
        return "16";
    }
    return type == TypeDesc::HALF ? "half" : "float";
}

bool WriteFile(const FilePlan& plan, const Image& image, SampleDepth depth,
               const ImageAttributes& attributes, std::string* error) {
    std::unique_ptr<ImageOutput> out = ImageOutput::create(plan.path);
    if (!out) {
        *error = "cannot write " + plan.path + ": " + FirstLine(OIIO::geterror());
        return false;
    }
    // The default depth depends on the format, which is known only once the writer exists.
    const TypeDesc type = FileSampleType(depth, out->format_name());
    ImageSpec header(image.width, image.height, static_cast<int>(plan.channels.size()), type);
    header.channelnames = plan.names;
    // ImageSpec takes the fourth channel of a four-channel file for alpha, so this is cleared
    // first and only a channel named "A" sets it again.
    header.alpha_channel = -1;
    for (size_t i = 0; i < plan.names.size(); ++i) {
        if (plan.names[i] == "A") {
            header.alpha_channel = static_cast<int>(i);
        }
    }
    // Only the colour file is made ready for display, and only with integer samples; float files
    // stay linear.
    const bool toScreen = attributes.viewTransform && plan.output.empty() && IsIntegerType(type);
    header.attribute("oiio:ColorSpace", toScreen ? "sRGB" : "Linear");
    if (toScreen) {
        header.attribute("quintrel:viewTransform", kViewTransformName);
    }
    header.attribute("Software", attributes.software);
    header.attribute("quintrel:texture", attributes.textureName);
    header.attribute("quintrel:file", attributes.textureFile);
    // As text: PNG keeps only text attributes.
    char frame[32];
    *std::to_chars(frame, frame + sizeof frame - 1, attributes.frame).ptr = '\0';
    header.attribute("quintrel:frame", frame);
    if (!attributes.tweaks.empty()) {
        header.attribute("quintrel:tweaks", attributes.tweaks);
    }
    if (!plan.output.empty()) {
        header.attribute("quintrel:output", plan.output);
    }
    // Set last, so an extra attribute with a name used above replaces that value.
    for (const auto& [name, value] : attributes.extra) {
        header.attribute(name, value);
    }
    if (!out->open(plan.path, header)) {
        *error = "cannot write " + plan.path + ": " + FirstLine(out->geterror());
        return false;
    }
    // Asked after open, because the format may have settled on another type than the header's.
    const bool integer = IsIntegerType(WrittenType(*out));
    const size_t count = plan.channels.size();
    // A band of rows at a time: a whole copy of the file's channels would
    // double the image's memory.
    const auto width = static_cast<size_t>(image.width);
    std::vector<float> rows(width * count * static_cast<size_t>(kWriterRows));
    for (int y0 = 0; y0 < image.height; y0 += kWriterRows) {
        // The last band may be shorter: bands of 16 rows would cover 40 rows as 16, 16 and 8.
        const int y1 = std::min(y0 + kWriterRows, image.height);
        // p counts pixels of the whole image, while first marks the start of the band, so p -
        // first is the place in the buffer.
        for (size_t p = static_cast<size_t>(y0) * width, n = static_cast<size_t>(y1) * width,
                    first = p;
             p < n; ++p) {
            const float* source = &image.pixels[p * image.channels];
            for (size_t c = 0; c < count; ++c) {
                float value = source[plan.channels[c]];
                // Channels 0 to 2 are the colour; alpha and any outputs in the same file must not
                // go through the view transform.
                if (toScreen && plan.channels[c] < 3) {
                    value = static_cast<float>(FilmicToSrgb(value));
                }
                if (integer) {
                    // Moves -1 to 1 into 0 to 1, so -0.5 is stored as 0.25; without this the
                    // negative half would be lost.
                    if (plan.signedUnit[c]) {
                        value = value * 0.5f + 0.5f;
                    }
                    // NaN has no integer equivalent. Float files keep it.
                    if (std::isnan(value)) {
                        value = 0.0f;
                    }
                }
                rows[(p - first) * count + c] = value;
            }
        }
        if (!out->write_scanlines(y0, y1, 0, TypeDesc::FLOAT, rows.data())) {
            *error = "cannot write " + plan.path + ": " + FirstLine(out->geterror());
            return false;
        }
    }
    // Buffered data may reach the disk only here, so a failed close means a failed file.
    if (!out->close()) {
        *error = "cannot write " + plan.path + ": " + FirstLine(out->geterror());
        return false;
    }
    // A format that cannot hold the depth asked for writes another one; that
    // file is not what the user asked for.
    if (depth != SampleDepth::kDefault && WrittenType(*out) != type) {
        // The file is closed by now and can be removed. An error in removing it is dropped, so
        // that the message still gives the real reason.
        std::error_code ignored;
        fs::remove(plan.path, ignored);
        *error = "cannot write " + plan.path + ": " + out->format_name() +
                 " files do not hold --depth " + DepthName(type) + " samples";
        return false;
    }
    return true;
}

}  // namespace

// Creates a writer but never opens it, so nothing on disk is touched.
bool CanWriteImage(const std::string& path, std::string* error) {
    const std::string extension = fs::path(path).extension().string();
    // A name ending in a dot has the extension ".", which is one character long and names no
    // format.
    if (extension.size() < 2) {
        *error = "'" + path + "' has no extension to choose the image format by";
        return false;
    }
    if (!ImageOutput::create(path)) {
        OIIO::geterror();  // taken, so that it does not stay behind
        *error = "'" + path + "': OpenImageIO writes no format with the extension " + extension;
        return false;
    }
    return true;
}

bool HoldsAllOutputs(const std::string& path) {
    const std::unique_ptr<ImageOutput> out = ImageOutput::create(path);
    // A path without a writer answers false.
    return out && std::string(out->format_name()) == "openexr";
}

size_t SampleBytes(const std::string& path, SampleDepth depth) {
    const std::unique_ptr<ImageOutput> out = ImageOutput::create(path);
    if (!out) {
        OIIO::geterror();
        // With no writer to ask, this answers with the size of a double, more than the widest type
        // FileSampleType returns, so that a size worked out from it is not too small.
        return sizeof(double);
    }
    return FileSampleType(depth, out->format_name()).size();
}

// The output's name goes between stem and extension, with spaces as underscores: "out/wood.png"
// and "base color" give "out/wood.base_color.png".
std::string FileForOutput(const std::string& path, std::string_view output) {
    std::string name(output);
    for (char& c : name) {
        if (c == ' ') {
            c = '_';
        }
    }
    const fs::path file(path);
    fs::path result = file;
    result.replace_filename(file.stem().string() + "." + name + file.extension().string());
    return result.string();
}

bool WriteImage(const std::string& path, const Image& image,
                const std::vector<OutputDefinition>& outputs, SampleDepth depth,
                const ImageAttributes& attributes, std::vector<std::string>* written,
                std::string* error) {
    std::vector<FilePlan> plans(1);
    plans[0].path = path;
    const std::unique_ptr<ImageOutput> probe = ImageOutput::create(path);
    const bool holdsAll = probe && std::string(probe->format_name()) == "openexr";
    // Without a writer alpha is assumed; WriteFile then fails on the same path and reports why.
    const bool alpha = !probe || probe->supports("alpha");
    for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        plans[0].channels.push_back(c);
        plans[0].names.push_back(std::string(1, "RGBA"[c]));
        plans[0].signedUnit.push_back(false);
    }
    int channel = 4;
    for (const OutputDefinition& output : outputs) {
        const std::vector<std::string> names = ChannelNames(output);
        FilePlan* plan = &plans[0];
        if (!holdsAll) {
            plans.emplace_back();
            // Taken after emplace_back, which may move the plans in memory. The pointer is set
            // afresh for each output and must not be kept across one.
            plan = &plans.back();
            plan->path = FileForOutput(path, output.name);
            plan->output = output.name;
        }
        for (size_t c = 0; c < names.size(); ++c) {
            // The colour file's alpha already holds the alpha output.
            if (holdsAll && output.kind == OutputKind::kAlpha) {
                continue;
            }
            plan->channels.push_back(channel + static_cast<int>(c));
            if (holdsAll) {
                plan->names.push_back(names[c]);
            } else if (names.size() == 1) {
                plan->names.push_back("Y");
            } else {
                plan->names.push_back(output.components[c]);
            }
            plan->signedUnit.push_back(output.signedUnit);
        }
        // Advances even past a skipped alpha output, whose channel is still in the image. Outputs
        // of 3 and 1 channels start at 4 and 7.
        channel += static_cast<int>(names.size());
    }
    // The colour file goes first. A failure stops the loop and leaves the files already finished
    // on disk; written, which may be null, lists just those.
    for (const FilePlan& plan : plans) {
        if (!WriteFile(plan, image, depth, attributes, error)) {
            return false;
        }
        if (written != nullptr) {
            written->push_back(plan.path);
        }
    }
    return true;
}

}  // namespace host
