/*
 * Attaches a node's controls through the host callbacks and returns small structs whose getters
 * later read the handle. Each call uses up a layout id, even when the attach gives null, so the
 * order of calls fixes the ids. FetchHost must have succeeded before.
 */
#include "common/controls.h"

#include "common/host.h"

namespace qplug {

ColorControl Attacher::Color(const char* name, QMColor value, bool fixedKind) {
    ColorControl c{host.attachColor(node_, name, layoutId_++, 0, 0, 1, fixedKind ? 1 : 0), value};
    // A null handle is not reported: Get then answers the default kept beside it.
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
        // The engine gets the range too, but Get clamps to the copy held in the control.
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
    // No default is set here: with a null handle, Get returns its argument unchanged.
    return SplineControl{host.attachSpline(node_, name, layoutId_++, 0, 0)};
}

}  // namespace qplug
