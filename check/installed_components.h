#pragma once

#include <string>
#include <vector>

#include "check/engine_messages.h"

namespace check {

// The components directory the shader library loads, as Windows text.
inline constexpr const char* kInstalledComponentsDirectory = "C:/KVE/components/windows/";

struct ComponentSetUp {
    bool started = false;                 // the engine started
    bool directory = false;               // the directory held libraries
    std::vector<EngineMessage> messages;  // what the load and the catalogue build said
};

// Starts the engine and, unless the registry holds libraries already, loads
// the directory and builds the catalogue, as a shader set-up does.
ComponentSetUp LoadInstalledComponents(const char* directory = kInstalledComponentsDirectory);

}  // namespace check
