#pragma once

#include "values/color_rgb.h"

// A colour on the 0 to 255 scale with its 0 to 1 form made when it is set, so
// that a plug-in's read is a load and not a conversion. The 0 to 1 form is
// always the 0 to 255 one crossed with ColorToUnit, however the value came
// in: a value samples the same after it was saved and read back.
class HeldColor {
  public:
    // Black.
    HeldColor() = default;
    explicit HeldColor(const ColorRGB& color) : color_(color), unit_(ColorToUnit(color)) {}

    // 0 to 255.
    const ColorRGB& Color() const { return color_; }
    // 0 to 1.
    const ColorRGB& Unit() const { return unit_; }

    friend bool operator==(const HeldColor&, const HeldColor&) = default;

  private:
    ColorRGB color_;
    ColorRGB unit_;
};

// How a failed test expectation shows a held colour: its 0 to 255 form.
inline void PrintTo(const HeldColor& color, std::ostream* out) {
    *out << "HeldColor(";
    PrintTo(color.Color(), out);
    *out << ")";
}
