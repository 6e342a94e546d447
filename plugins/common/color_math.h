#pragma once

// Small colour helpers for quintrel's components (0 to 1 per channel).

#include <quintrel/component.h>

#include <algorithm>
#include <cmath>

namespace qplug {

// A colour given in bytes, as a texture file stores it: k / 255 comes back
// to exactly k on the engine's 0 to 255 scale, so a default written to a
// file reads back as it was.
constexpr QMColor FromBytes(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f};
}

inline float Clamp01(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

inline QMColor Clamp01(QMColor c) {
    return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)};
}

inline QMColor Mix(QMColor a, QMColor b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline float Smoothstep(float edge0, float edge1, float x) {
    if (edge1 <= edge0) {
        return x < edge0 ? 0.0f : 1.0f;
    }
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline float Fract(float v) {
    return v - std::floor(v);
}

// Hue in turns (0 to 1), saturation and value 0 to 1.
struct Hsv {
    float h, s, v;
};

inline Hsv ToHsv(QMColor c) {
    const float mx = std::max(c.r, std::max(c.g, c.b));
    const float mn = std::min(c.r, std::min(c.g, c.b));
    const float delta = mx - mn;
    Hsv out{0.0f, mx > 0.0f ? delta / mx : 0.0f, mx};
    if (delta > 0.0f) {
        if (mx == c.r) {
            out.h = (c.g - c.b) / delta;
        } else if (mx == c.g) {
            out.h = 2.0f + (c.b - c.r) / delta;
        } else {
            out.h = 4.0f + (c.r - c.g) / delta;
        }
        out.h = Fract(out.h / 6.0f);
    }
    return out;
}

inline QMColor FromHsv(Hsv hsv) {
    const float h = Fract(hsv.h) * 6.0f;
    const float s = Clamp01(hsv.s);
    const float v = hsv.v;
    const int sector = std::min(5, static_cast<int>(h));
    const float f = h - static_cast<float>(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

}  // namespace qplug
