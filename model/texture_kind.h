#pragma once

#include <array>
#include <cstddef>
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

// The words of the texture kinds, as files and listings spell them, by code.
inline constexpr std::array<const char*, 5> kTextureKindWords = {"UNKNOWN", "Color", "Percent",
                                                                 "Bump", "Shaded"};

// The word of a texture kind; "UNKNOWN" for any other code.
inline const char* TextureKindWord(int32_t type) {
    return type > KVE_NONE && type <= KVE_SHADED ? kTextureKindWords[static_cast<size_t>(type)]
                                                 : kTextureKindWords[KVE_NONE];
}

// The kind word a component node's line carries ("Color", "Percent",
// "Bump"; "UNKNOWN" for any other type, a shaded one too).
inline const char* KindWord(int32_t type) {
    return type == KVE_SHADED ? kTextureKindWords[KVE_NONE] : TextureKindWord(type);
}
