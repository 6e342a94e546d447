#pragma once

#include <string_view>

namespace host {

// The sample type of a written image (--depth); kDefault lets the format choose.
enum class SampleDepth { kDefault, kUint8, kUint16, kHalf, kFloat };

// "8", "16", "half" or "float"; false for anything else.
inline bool ParseDepth(std::string_view text, SampleDepth* depth) {
    constexpr struct {
        std::string_view name;
        SampleDepth depth;
    } kNames[] = {{"8", SampleDepth::kUint8},
                  {"16", SampleDepth::kUint16},
                  {"half", SampleDepth::kHalf},
                  {"float", SampleDepth::kFloat}};
    for (const auto& entry : kNames) {
        if (text == entry.name) {
            *depth = entry.depth;
            return true;
        }
    }
    return false;
}

}  // namespace host
