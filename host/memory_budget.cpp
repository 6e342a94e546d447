/*
 * Estimates the bytes an image's buffers will take, reads a budget typed by the user, and words
 * the refusal when the first exceeds the second. ImageMemory and ReaderImageMemory only do
 * arithmetic on sizes, so they can run before anything is allocated. Their figure goes to
 * OverBudget with a budget in bytes, and an empty string from it means the run may go on.
 */
#include "host/memory_budget.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "host/image_region.h"
#include "host/image_writer.h"
#include "host/render_outputs.h"

namespace host {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kLargestBudget = uint64_t{1} << 50;

}  // namespace

uint64_t ImageMemory(const RenderOptions& o) {
    const ImageRegion region = ResolveRegion(o.region, o.width, o.height);
    // Widened to 64 bits before multiplying, since a product of two ints could overflow at large
    // sizes. With no extra outputs, a 1024 x 1024 region has 4 channels of 4 bytes, so its image
    // takes 16 MiB.
    const auto pixels = static_cast<uint64_t>(region.Width()) * region.Height();
    uint64_t channels = 4;
    uint64_t widestOutput = 0;
    for (const OutputDefinition& output : o.outputs) {
        const auto count = static_cast<uint64_t>(ChannelCount(output));
        channels += count;
        widestOutput = std::max(widestOutput, count);
    }
    // The image in every channel, as floats.
    uint64_t bytes = pixels * channels * sizeof(float);
    // The ring is clamped to the image, so a region touching an edge gains no texels on that side.
    if (!o.bakeMesh.empty()) {
        // The texels of the part and of its padding ring, with their
        // coverage bytes.
        const ImageRegion work{
            std::max(region.x0 - o.padding, 0), std::max(region.y0 - o.padding, 0),
            std::min(region.x1 + o.padding, o.width), std::min(region.y1 + o.padding, o.height)};
        bytes +=
            static_cast<uint64_t>(work.Width()) * work.Height() * (channels * sizeof(float) + 1);
    }
    // The writer converts a band of rows at a time; some formats hold the
    // file's samples whole until they close.
    const uint64_t fileChannels =
        HoldsAllOutputs(o.output) ? channels : std::max<uint64_t>(4, widestOutput);
    bytes += static_cast<uint64_t>(o.width) * kWriterRows * fileChannels * sizeof(float);
    bytes += pixels * fileChannels * SampleBytes(o.output, o.depth);
    return bytes;
}

uint64_t ReaderImageMemory(int width, int height) {
    // Negative sizes count as zero; cast unclamped, they would become huge unsigned values.
    const auto pixels = static_cast<uint64_t>(std::max(width, 0)) * std::max(height, 0);
    return 2 * pixels * 4 * sizeof(float);
}

// Strips at most one unit letter, then requires the rest to be one plain decimal number. "1.5G"
// becomes 1.5 times 2^30, or 1610612736 bytes; "4096" keeps the mebibyte scale and gives 4 GiB.
std::optional<uint64_t> ParseMemorySize(std::string_view text) {
    double scale = static_cast<double>(kMiB);
    if (!text.empty()) {
        switch (text.back()) {
            case 'M':
            case 'm':
                text.remove_suffix(1);
                break;
            case 'G':
            case 'g':
                scale = static_cast<double>(kGiB);
                text.remove_suffix(1);
                break;
            case 'T':
            case 't':
                scale = static_cast<double>(kGiB) * 1024.0;
                text.remove_suffix(1);
                break;
            default:
                break;
        }
    }
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // A lone "G" is empty by now, trailing characters leave end short of the text's end, and
    // from_chars accepts "inf" and "nan", which the finite test turns away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    const double bytes = value * scale;
    // Checked while still a double, because converting a negative or oversized value to uint64_t
    // is undefined.
    if (!(bytes >= static_cast<double>(kMiB) && bytes <= static_cast<double>(kLargestBudget))) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(bytes);
}

std::string MemoryText(uint64_t bytes) {
    // The same digits whatever locale the shader library may set.
    char digits[32];
    if (bytes >= kGiB) {
        const double gib = static_cast<double>(bytes) / static_cast<double>(kGiB);
        const auto end =
            std::to_chars(digits, digits + sizeof digits, gib, std::chars_format::fixed, 1).ptr;
        return std::string(digits, end) + " GiB";
    }
    // Rounds up, so a single byte reads "1 MiB" and never "0 MiB".
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
}

std::string OverBudget(std::string_view what, uint64_t needed, uint64_t budget,
                       std::string_view setting) {
    if (needed <= budget) {
        return {};
    }
    return std::string(what) + " needs about " + MemoryText(needed) +
           " for its image buffers, more than the memory budget of " + MemoryText(budget) +
           " (raise it with " + std::string(setting) + ")";
}

}  // namespace host
