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
