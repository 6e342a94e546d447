#pragma once

#include <cstdint>

// Texture kinds: a node's output type, and what the engine interface answers
// for a loaded texture.
enum : int32_t {
    KVE_NONE = 0,
    KVE_COLOR = 1,
    KVE_PERCENT = 2,
    KVE_BUMP = 3,
    KVE_SHADED = 4,
};

// The kind word a component node's line carries ("Color", "Percent",
// "Bump"; "UNKNOWN" for any other type).
inline const char* KindWord(int32_t type) {
    switch (type) {
        case KVE_COLOR:
            return "Color";
        case KVE_PERCENT:
            return "Percent";
        case KVE_BUMP:
            return "Bump";
        default:
            return "UNKNOWN";
    }
}
