#pragma once

#include <algorithm>
#include <ostream>

// Colour on the engine's 0 to 255 scale; colours cross the engine and plug-in
// interfaces on a 0 to 1 scale. Every crossing goes through the functions
// below, so that a value converts the same way wherever it crosses.
struct ColorRGB {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    friend bool operator==(const ColorRGB&, const ColorRGB&) = default;
};
static_assert(sizeof(ColorRGB) == 12);

// How a failed test expectation shows a colour.
inline void PrintTo(const ColorRGB& color, std::ostream* out) {
    *out << "ColorRGB{" << color.red << ", " << color.green << ", " << color.blue << "}";
}

// The single-precision value of 1/255 used at every outgoing crossing.
inline constexpr float kColorToUnit = 0.003921569f;
inline constexpr float kUnitToColor = 255.0f;

// 0 to 255 -> 0 to 1.
constexpr ColorRGB ColorToUnit(const ColorRGB& color) {
    return {color.red * kColorToUnit, color.green * kColorToUnit, color.blue * kColorToUnit};
}

// 0 to 1 -> 0 to 255.
constexpr ColorRGB UnitToColor(const ColorRGB& unit) {
    return {unit.red * kUnitToColor, unit.green * kUnitToColor, unit.blue * kUnitToColor};
}

// A percent made a colour: the grey of that level, on the 0 to 255 scale.
constexpr ColorRGB GreyOfUnit(float level) {
    const float grey = level * kUnitToColor;
    return {grey, grey, grey};
}

// A colour made a percent: its brightest channel, on the 0 to 1 scale.
constexpr float BrightestAsUnit(const ColorRGB& color) {
    return std::max({color.red, color.green, color.blue}) * kColorToUnit;
}
