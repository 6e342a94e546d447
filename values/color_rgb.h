#pragma once

// Colour on the engine's 0 to 255 scale; colours cross the engine and plug-in
// interfaces on a 0 to 1 scale (see kColorToUnit / kUnitToColor).
struct ColorRGB {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    friend bool operator==(const ColorRGB&, const ColorRGB&) = default;
};
static_assert(sizeof(ColorRGB) == 12);

// The single-precision value of 1/255 used at every outgoing crossing.
inline constexpr float kColorToUnit = 0.003921569f;
inline constexpr float kUnitToColor = 255.0f;
