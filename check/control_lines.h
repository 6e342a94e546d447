#pragma once

#include "check/problem.h"
#include "check/texture_text.h"

class Torvelle;

namespace check {

// What the node readers pass over in silence: control lines of a component
// node that name no control of its component (the reader skips them), and
// fractions and colours outside their range (the reader clamps them).
void CheckControlLines(Torvelle& document, const TextureText& text, Problems* problems);

}  // namespace check
