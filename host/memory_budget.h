#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/render_options.h"

// What the image buffers of a render take, reckoned from its options before
// anything is allocated, so that a size the options allow but the machine
// cannot hold is refused with a figure instead of ending in the OOM killer.
namespace host {

// The memory of the pixel buffers a run of o holds at its peak: the image of
// the region in every channel, a bake's texels around it, the writer's band
// of rows, and the samples of the widest file, which some formats hold whole
// until they close.
uint64_t ImageMemory(const RenderOptions& o);

// What the image plug-in holds for an image of width x height: its render
// and the tool's own copy of the RGBA floats.
uint64_t ReaderImageMemory(int width, int height);

// "512M", "4G", "1.5G", "4096" (mebibytes when no unit is given): a size of
// at least 1 MiB, at most 1 PiB; nothing when the text is not one.
std::optional<uint64_t> ParseMemorySize(std::string_view text);

// bytes in the largest unit that keeps a whole digit: "8.0 GiB", "640 MiB".
std::string MemoryText(uint64_t bytes);

// "" when needed fits budget, else the one-line reason, which names what
// asks (for example "--res 16384 16384"), the figure and the budget, and
// how to raise it (setting, for example "--memory-budget").
std::string OverBudget(std::string_view what, uint64_t needed, uint64_t budget,
                       std::string_view setting);

}  // namespace host
