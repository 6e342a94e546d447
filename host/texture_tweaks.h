#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/shader_instance.h"
#include "host/shader_library.h"

// The tweaks of a texture as a renderer can learn them through the shader
// alone: an instance with the main one's parameters but no override is set
// up at verbosity 3, whose listing names every tweak and its type, and its
// lines are read instead of shown.
namespace host {

struct TextureTweak {
    std::string name;
    // As the listing names it: "Float", "Integer", "Color", "Percent",
    // "Bump", "Mapping", "Sampling"; "" for a Boolean or String tweak, which
    // the listing gives no type line; "UNKNOWN" for one of no known type.
    std::string type;
};

// Nothing when the shader gave no listing: the texture did not load, or the
// library lists no tweaks at verbosity 3.
std::optional<std::vector<TextureTweak>> ListTextureTweaks(const ShaderLibrary& library,
                                                           const ShaderInstance& main,
                                                           HostState& setupState);

}  // namespace host
