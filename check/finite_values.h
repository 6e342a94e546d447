#pragma once

#include <cstddef>

#include "check/problem.h"
#include "check/texture_text.h"

class Torvelle;
class ZephNode;

namespace check {

// The fixed points at which a check evaluates components.
inline constexpr size_t kCheckPointCount = 16;
void CheckPoint(size_t index, float point[3]);

// The node's output of its own type at a point and frame: the colour on a 0
// to 1 scale, or the value in all three channels.
void EvaluateNodeAt(ZephNode& node, const float point[3], float frame, float out[3]);

// Evaluates every component node at the check points and reports, once, each
// node whose component answers a value that is not finite (NaN or infinite),
// which the node reads as 0.
void CheckFiniteValues(Torvelle& document, const TextureText& text, Problems* problems);

}  // namespace check
