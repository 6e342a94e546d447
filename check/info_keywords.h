#pragma once

#include "check/problem.h"
#include "check/texture_text.h"

namespace check {

// Lines of the information block (everything before the tree) whose first
// word is no keyword of it: the reader looks only for its keywords, so such
// a line, a misspelt "Scael:" or a "Scale:4" without its blank, is ignored.
void CheckInformationKeywords(const TextureText& text, Problems* problems);

}  // namespace check
