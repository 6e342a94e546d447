#include "host/view_transform.h"

#include <algorithm>
#include <cmath>

namespace host {

double SrgbToLinear(double encoded) {
    const double c = std::clamp(encoded, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double linear) {
    const double c = std::clamp(linear, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double FilmicCurve(double linear) {
    // NaN and negative light are black.
    const double x = linear > 0.0 ? linear * 0.6 : 0.0;
    if (!std::isfinite(x)) {
        return 1.0;
    }
    return std::clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

double FilmicToSrgb(double linear) {
    return LinearToSrgb(FilmicCurve(linear));
}

double SceneValueForDisplay(double display) {
    const double target = std::clamp(display, 0.0, 1.0);
    // The curve rises monotonically; 1 in display is reached only at
    // infinity, so the search stops at a bright but finite light.
    double low = 0.0;
    double high = 1000.0;
    for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        (FilmicToSrgb(middle) < target ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

void ApplyViewTransform(std::span<float> pixels, int channels) {
    const auto step = static_cast<size_t>(channels);
    for (size_t i = 0; i + 3 <= pixels.size(); i += step) {
        for (size_t c = 0; c < 3; ++c) {
            pixels[i + c] = static_cast<float>(FilmicToSrgb(pixels[i + c]));
        }
    }
}

}  // namespace host
