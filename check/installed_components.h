#pragma once

#include <string>
#include <vector>

#include "check/engine_messages.h"

namespace check {

struct ComponentSetUp {
    bool started = false;                 // the engine started
    bool directory = false;               // some directory held libraries
    std::vector<EngineMessage> messages;  // what the load and the catalogue build said
};

// Starts the engine and, unless the registry holds libraries already, loads
// every directory of ComponentDirectories(libraryDirectory) in its order and
// builds the catalogue, as a shader set-up does. libraryDirectory is the
// folder that holds the shader library; empty when there is none to go by.
ComponentSetUp LoadInstalledComponents(const std::string& libraryDirectory);

}  // namespace check
