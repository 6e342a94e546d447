#pragma once

// A scripted stand-in for the engine interface, linked in place of the
// engine by frontend_scripted_test. It answers from a script the test fills
// in and records every call that changes the texture, so the front end's
// loaded-texture paths (kinds, source checks, listing, overrides, the
// requests of each sample) can be checked without texture files.

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/kve_interface.h"

namespace scripted_engine {

struct Tweak {
    std::string name;
    int32_t type = KVE_TWEAK_NONE;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    std::array<float, 3> color{};
};

struct Script {
    bool initializeResult = true;
    bool componentsLoaded = false;
    bool loadComponentsResult = true;
    std::set<std::string> emptyDirectories;  // KVE_LoadComponents fails for these
    bool createInstance = true;
    bool loadResult = true;
    const char* name = "scripted";
    int32_t kind = KVE_COLOR;
    std::set<int32_t> linked;
    bool bumpLinked = false;  // IsBumpLinked
    bool convertResult = true;
    bool hasTimeComponent = false;
    float animStart = 1.0f;
    float animEnd = 1.0f;
    float scale = 1.0f;
    const char* description = "a scripted texture";
    std::vector<Tweak> tweaks;
    // Answers each Evaluate; by default (attribute, 0, 0).
    std::function<EvalResult(const EvalRequest&)> evaluate;
};

struct Override {
    int32_t index;
    std::vector<float> values;  // one float, or three for a colour tweak
};

struct Evaluation {
    EvalRequest request;
    std::vector<Override> overrides;
};

struct Calls {
    std::vector<std::string> operations;  // e.g. "Load(name)", "ConvertTo(2)"
    std::array<float, 16> transform{};
    std::vector<std::pair<int32_t, uint32_t>> sets;
    std::vector<std::pair<int32_t, std::array<float, 3>>> colorSets;
    std::vector<Evaluation> evaluations;
    KVE_ErrorCallback callback = nullptr;
};

Script& GetScript();
Calls& GetCalls();
// Back to the default script, nothing recorded.
void Reset();

}  // namespace scripted_engine
