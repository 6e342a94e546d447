#include "common/controls.h"

#include <algorithm>
#include <cmath>

#include "common/host.h"

namespace qplug {

namespace {

float Clamp(float v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) {
        return fallback;
    }
    return std::min(hi, std::max(lo, v));
}

}  // namespace

QMColor ColorControl::Get() const {
    if (handle == nullptr) {
        return fallback;
    }
    QMColor c = host.getColor(handle, 1);
    c.r = Clamp(c.r, -1e6f, 1e6f, fallback.r);
    c.g = Clamp(c.g, -1e6f, 1e6f, fallback.g);
    c.b = Clamp(c.b, -1e6f, 1e6f, fallback.b);
    return c;
}

bool ColorControl::IsLinked() const {
    return handle != nullptr && host.isLinked(handle) != 0;
}

float PercentControl::Get() const {
    return handle == nullptr ? fallback : Clamp(host.getPercent(handle, 1), 0.0f, 1.0f, fallback);
}

bool PercentControl::IsLinked() const {
    return handle != nullptr && host.isLinked(handle) != 0;
}

float FloatControl::Get() const {
    return handle == nullptr ? fallback
                             : Clamp(host.getFloat(handle, 1), minimum, maximum, fallback);
}

int32_t IntControl::Get() const {
    return handle == nullptr ? fallback
                             : std::min(maximum, std::max(minimum, host.getInt(handle, 1)));
}

bool BoolControl::Get() const {
    return handle == nullptr ? fallback : host.getBool(handle, 1) != 0;
}

float SplineControl::Get(float x) const {
    if (handle == nullptr) {
        return x;
    }
    const float y = host.getSpline(handle, x);
    return std::isfinite(y) ? y : 0.5f;
}

ColorControl Attacher::Color(const char* name, QMColor value, bool fixedKind) {
    ColorControl c{host.attachColor(node_, name, layoutId_++, 0, 0, 1, fixedKind ? 1 : 0), value};
    if (c.handle) {
        host.setColor(c.handle, 1, &value);
    }
    return c;
}

PercentControl Attacher::Percent(const char* name, float value, bool fixedKind) {
    PercentControl c{host.attachPercent(node_, name, layoutId_++, 0, 0, 1, fixedKind ? 1 : 0),
                     value};
    if (c.handle) {
        host.setPercent(c.handle, 1, &value);
    }
    return c;
}

FloatControl Attacher::Float(const char* name, float value, float minimum, float maximum) {
    FloatControl c{host.attachFloat(node_, name, layoutId_++, 0, 0, 1), value, minimum, maximum};
    if (c.handle) {
        host.setFloat(c.handle, 1, &value);
        host.setFloatRange(node_, c.handle, &minimum, &maximum);
    }
    return c;
}

IntControl Attacher::Int(const char* name, int32_t value, int32_t minimum, int32_t maximum) {
    IntControl c{host.attachInt(node_, name, layoutId_++, 0, 0, 1), value, minimum, maximum};
    if (c.handle) {
        host.setInt(c.handle, 1, &value);
        host.setIntRange(node_, c.handle, &minimum, &maximum);
    }
    return c;
}

BoolControl Attacher::Bool(const char* name, bool value) {
    BoolControl c{host.attachBool(node_, name, layoutId_++, 0, 0, 1), value};
    if (c.handle) {
        const QMBool byte = value ? 1 : 0;
        host.setBool(c.handle, 1, &byte);
    }
    return c;
}

SplineControl Attacher::Spline(const char* name) {
    return SplineControl{host.attachSpline(node_, name, layoutId_++, 0, 0)};
}

}  // namespace qplug
