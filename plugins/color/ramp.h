#pragma once

// The colour ramp's interpolation between stops, and its component.

#include <cstdint>

#include "common/component.h"

namespace qplug {

struct RampStop {
    float position;
    QMColor color;
};

enum class RampInterpolation : int32_t { kConstant = 0, kLinear = 1, kSmooth = 2, kBSpline = 3 };

// Puts the stops in position order; stops at one position keep their order.
void SortStops(RampStop* stops, int32_t count);

// The colour at t of count stops in position order (count 1 to 16), each
// channel clamped to 0 to 1. Before the first stop the first colour holds,
// from the last stop on the last one. Constant takes the colour of the last
// stop at or below t; B-spline is the uniform cubic B-spline with the stops'
// colours as control points, one segment between neighbouring stops, and
// passes through the two end stops.
QMColor RampColor(const RampStop* stops, int32_t count, RampInterpolation mode, float t);

Component* MakeRamp(QMNode node, int32_t output);

}  // namespace qplug
