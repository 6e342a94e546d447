#pragma once

#include <string>
#include <vector>

#include "host/render_options.h"
#include "host/texture_tweaks.h"

// Whether the command line's tweak overrides fit the texture: every name is
// one of its tweaks, and each value is of the tweak's kind. The shader
// itself would pass over a wrong one in silence (an unknown name with a
// warning, a colour for a number tweak with none), and the picture would
// change without a word.
namespace host {

// "" when every override fits, else the one-line reason for the first that
// does not: the option, the tweak, the kinds the option sets, and the
// texture's tweaks with their types (and "did you mean" for a name it does
// not have).
std::string CheckTweakOverrides(const std::string& texture,
                                const std::vector<TweakOverrideOption>& overrides,
                                const std::vector<TextureTweak>& tweaks);

}  // namespace host
