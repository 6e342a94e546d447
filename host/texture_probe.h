#pragma once

#include <string>
#include <vector>

#include "host/shader_instance.h"
#include "host/shader_library.h"

// What a renderer can learn about a texture through the shader alone: a
// second instance with the same parameters is set up at a verbosity that
// reports what was loaded, its lines are read instead of shown, and it is
// torn down again.
namespace host {

struct TextureFacts {
    bool loaded = false;
    int kind = 0;           // after the instance's conversion: 0 none, 1 Color ... 4 Shaded
    int fileKind = 0;       // as the file has it
    std::string name;       // the texture's own name
    bool kindRead = false;  // the kind's line was read
    // The engine's messages (verbosity 4 only), in order.
    std::vector<std::string> engineMessages;
};

// verbose is 2 for the kind and name, 4 to also collect the engine's
// messages (that installs the shader's error callback for the process).
// The main instance must have been set up first, so that it, not the probe,
// shows the engine's start-up and component loading.
TextureFacts ProbeTexture(const ShaderLibrary& library, const ShaderInstance& main,
                          HostState& setupState, int verbose);

}  // namespace host
