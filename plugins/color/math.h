#pragma once

// Arithmetic between values: the operations and the "Math" class's
// components (on float, percent and colour operands).

#include <cstdint>

#include "common/component.h"

namespace qplug {

enum class MathOperation : int32_t {
    kAdd = 0,
    kSubtract = 1,
    kMultiply = 2,
    kDivide = 3,
    kPower = 4,
    kMinimum = 5,
    kMaximum = 6,
    kRemap = 7,
    kClamp = 8,
    kSmoothStep = 9,
    kModulo = 10,
    kAbsolute = 11,
};
constexpr int32_t kMathOperations = 12;

// The ranges that remap, clamp and smooth step use.
struct MathRange {
    float inMin, inMax, outMin, outMax;
};

// One operation on a and b. Every answer is finite: dividing or taking the
// modulo by zero gives 0, as does a negative base to a power that is not a
// whole number, 0 to a negative power, and any overflow.
float ApplyMath(MathOperation op, float a, float b, const MathRange& range);

Component* MakeMathFloat(QMNode node, int32_t output);
Component* MakeMathPercent(QMNode node, int32_t output);
Component* MakeMathColor(QMNode node, int32_t output);

}  // namespace qplug
