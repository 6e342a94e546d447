#pragma once

// The shaded texture's source and alpha choices and the kind names. Lookups
// take any value: one outside a table gives null (no choice), never an
// out-of-range read.

#include <cstdint>

namespace frontend {

// Attribute code meaning "colour and bump together" (source) or "none" (alpha).
inline constexpr int32_t kCombinedAttribute = 999;

struct ShadedChoice {
    const char* name;
    int32_t attribute;
};

inline constexpr int32_t kSourceCount = 12;
inline constexpr int32_t kAlphaCount = 15;
inline constexpr int32_t kSourceColor = 0;
inline constexpr int32_t kSourceColorBump = 2;

// Source 0 to 11, or null.
const ShadedChoice* FindSourceChoice(int32_t source);
// Alpha 0 to 14, or null.
const ShadedChoice* FindAlphaChoice(int32_t alpha);
// "Unknow", "Color", "Percent", "Bump"; "Unknow" for anything else.
const char* KindName(int32_t kind);

}  // namespace frontend
