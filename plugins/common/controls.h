#pragma once

// Typed control handles for quintrel's components. Every control but the
// spline is linkable, so a texture can feed it from another node, a tweak or
// a trigger. Getters clamp to the control's range and fall back to the
// default for a control that could not be attached or a value that is not a
// number, so a bad file value never reaches the maths.

#include <quintrel/component.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/host.h"

namespace qplug {

struct ColorControl {
    QMControl handle = nullptr;
    QMColor fallback{0.0f, 0.0f, 0.0f};
    QMColor Get() const;
    bool IsLinked() const;
};

struct PercentControl {
    QMControl handle = nullptr;
    float fallback = 0.0f;
    float Get() const;  // 0 to 1
    bool IsLinked() const;
};

struct FloatControl {
    QMControl handle = nullptr;
    float fallback = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float Get() const;
};

struct IntControl {
    QMControl handle = nullptr;
    int32_t fallback = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t Get() const;
};

struct BoolControl {
    QMControl handle = nullptr;
    bool fallback = false;
    bool Get() const;
};

// The node's spline; an empty spline reads 0.5 everywhere.
struct SplineControl {
    QMControl handle = nullptr;
    float Get(float x) const;
};

// The getters are inline: components call them at every sample.

namespace control_detail {

// std::min(hi, std::max(lo, v)) on values: the standard ones return
// references, which kept the control's fields on the stack.
inline float Clamp(float v, float lo, float hi, float fallback) {
    // Strictly inside the range (never so for a value that is not a number)
    // the answer is the value itself: one pair of tests in the usual case.
    if (v > lo && v < hi) {
        return v;
    }
    if (!std::isfinite(v)) {
        return fallback;
    }
    const float low = lo < v ? v : lo;
    return low < hi ? low : hi;
}

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    const int32_t low = lo < v ? v : lo;
    return low < hi ? low : hi;
}

}  // namespace control_detail

inline QMColor ColorControl::Get() const {
    if (handle == nullptr) {
        return fallback;
    }
    QMColor c = host.getColor(handle, 1);
    c.r = control_detail::Clamp(c.r, -1e6f, 1e6f, fallback.r);
    c.g = control_detail::Clamp(c.g, -1e6f, 1e6f, fallback.g);
    c.b = control_detail::Clamp(c.b, -1e6f, 1e6f, fallback.b);
    return c;
}

inline bool ColorControl::IsLinked() const {
    return handle != nullptr && host.isLinked(handle) != 0;
}

inline float PercentControl::Get() const {
    return handle == nullptr
               ? fallback
               : control_detail::Clamp(host.getPercent(handle, 1), 0.0f, 1.0f, fallback);
}

inline bool PercentControl::IsLinked() const {
    return handle != nullptr && host.isLinked(handle) != 0;
}

inline float FloatControl::Get() const {
    return handle == nullptr
               ? fallback
               : control_detail::Clamp(host.getFloat(handle, 1), minimum, maximum, fallback);
}

inline int32_t IntControl::Get() const {
    return handle == nullptr ? fallback
                             : control_detail::Clamp(host.getInt(handle, 1), minimum, maximum);
}

inline bool BoolControl::Get() const {
    return handle == nullptr ? fallback : host.getBool(handle, 1) != 0;
}

inline float SplineControl::Get(float x) const {
    if (handle == nullptr) {
        return x;
    }
    const float y = host.getSpline(handle, x);
    return std::isfinite(y) ? y : 0.5f;
}

// Attaches the controls of one node, in order, with layout ids 0, 1, 2...
// and sets each to its default.
class Attacher {
  public:
    explicit Attacher(QMNode node) : node_(node) {}

    ColorControl Color(const char* name, QMColor value, bool fixedKind = true);
    PercentControl Percent(const char* name, float value, bool fixedKind = true);
    FloatControl Float(const char* name, float value, float minimum, float maximum);
    IntControl Int(const char* name, int32_t value, int32_t minimum, int32_t maximum);
    BoolControl Bool(const char* name, bool value);
    SplineControl Spline(const char* name);

  private:
    QMNode node_;
    int32_t layoutId_ = 0;
};

}  // namespace qplug
