#pragma once

#include <string>
#include <vector>

#include "check/texture_load.h"

// What `info` and `graph` tell of a loaded texture, gathered once.
namespace tool {

struct TweakFact {
    std::string name;
    std::string kind;   // "Color", "Percent", ...
    std::string value;  // as the file writes it
};

struct TriggerFact {
    int index;
    unsigned startFrame;
    unsigned endFrame;
    float startValue;
    float endValue;
};

struct ComponentFact {
    std::string className;  // as a file writes it
    std::string component;
    std::string state;  // "built in", "installed" or "missing"
};

struct TextureFacts {
    std::string name;
    std::string description;
    std::string kind;  // "Color", "Percent", "Bump", "Shaded" or "none"
    unsigned animStart = 1;
    unsigned animEnd = 1;
    float scale = 1.0f;
    std::vector<TweakFact> tweaks;
    std::vector<TriggerFact> triggers;  // those that differ from a new trigger
    std::vector<ComponentFact> components;
    size_t nodes = 0;
    size_t depth = 0;
};

TextureFacts GatherFacts(Torvelle& document);

// The word of a value kind: "Integer", "Float", ... "Spline".
const char* ValueKindWord(int32_t kind);

// Prints the problems that kept the file from loading and says so; 1.
int NotLoaded(const std::string& subcommand, const std::string& file,
              const check::LoadedTexture& texture);

}  // namespace tool
