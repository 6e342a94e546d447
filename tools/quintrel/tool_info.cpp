/*
 * Prints a summary of one texture: its name, kind, animation range, tweaks, triggers, components
 * and node counts. RunInfo loads the components and then the file, and GatherFacts turns the
 * document into a plain TextureFacts. PrintText and PrintJson both work from that struct alone, so
 * a new fact has to be added to each of them.
 */
#include <cstdio>
#include <string>

#include "check/json_text.h"
#include "fileformat/number_text.h"
#include "tools/quintrel/texture_facts.h"
#include "tools/quintrel/tool_commands.h"

namespace tool {
namespace {

using check::JsonString;

// Used for the text form only, giving a line such as "Trigger_3: frames 1 to 30" followed by the
// start and end values. The JSON form writes the same fields separately.
std::string TriggerText(const TriggerFact& t) {
    return "Trigger_" + std::to_string(t.index) + ": frames " + std::to_string(t.startFrame) +
           " to " + std::to_string(t.endFrame) + ", " + NumberText(t.startValue) + " to " +
           NumberText(t.endValue);
}

void PrintText(const TextureFacts& f) {
    std::printf("name: %s\n", f.name.c_str());
    std::string description = f.description;
    // Indents the further lines of a description, so they cannot be taken for labels such as
    // "kind:". The inserted text is 3 characters long and the search resumes after it; starting at
    // the same place would find the same newline forever. "a\nb" is changed at 1 and searched
    // again from 4.
    for (size_t at = description.find('\n'); at != std::string::npos;
         at = description.find('\n', at + 3)) {
        description.replace(at, 1, "\n  ");
    }
    std::printf("description: %s\n", description.c_str());
    std::printf("kind: %s\n", f.kind.c_str());
    std::printf("animation: frames %u to %u\n", f.animStart, f.animEnd);
    std::printf("scale: %s\n", NumberText(f.scale).c_str());
    // An empty list is stated as "none" on the heading line, so the heading appears in either
    // case.
    std::printf("tweaks:%s\n", f.tweaks.empty() ? " none" : "");
    for (const TweakFact& t : f.tweaks) {
        std::printf("  %s (%s): %s\n", t.name.c_str(), t.kind.c_str(), t.value.c_str());
    }
    std::printf("triggers:%s\n", f.triggers.empty() ? " none" : "");
    for (const TriggerFact& t : f.triggers) {
        std::printf("  %s\n", TriggerText(t).c_str());
    }
    std::printf("components:\n");
    for (const ComponentFact& c : f.components) {
        std::printf("  %s %s (%s)\n", c.className.c_str(), c.component.c_str(), c.state.c_str());
    }
    std::printf("nodes: %zu\n", f.nodes);
    std::printf("depth: %zu\n", f.depth);
}

// Text passes through JsonString for quoting and escaping, while numbers are written bare. The
// order of the members is fixed by the order of these lines.
void PrintJson(const TextureFacts& f) {
    std::string out = "{\n";
    out += "  \"name\": " + JsonString(f.name) + ",\n";
    out += "  \"description\": " + JsonString(f.description) + ",\n";
    out += "  \"kind\": " + JsonString(f.kind) + ",\n";
    out += "  \"animation\": {\"start\": " + std::to_string(f.animStart) +
           ", \"end\": " + std::to_string(f.animEnd) + "},\n";
    out += "  \"scale\": " + NumberText(f.scale) + ",\n";
    out += "  \"tweaks\": [";
    // The separator goes before each element, so the last one has no comma after it. An empty list
    // closes as "[]" on the same line.
    for (size_t i = 0; i < f.tweaks.size(); ++i) {
        const TweakFact& t = f.tweaks[i];
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"name\": " + JsonString(t.name) +
               ", \"kind\": " + JsonString(t.kind) + ", \"value\": " + JsonString(t.value) + "}";
    }
    out += f.tweaks.empty() ? "],\n" : "\n  ],\n";
    out += "  \"triggers\": [";
    for (size_t i = 0; i < f.triggers.size(); ++i) {
        const TriggerFact& t = f.triggers[i];
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"index\": " + std::to_string(t.index) +
               ", \"start_frame\": " + std::to_string(t.startFrame) +
               ", \"end_frame\": " + std::to_string(t.endFrame) +
               ", \"start_value\": " + NumberText(t.startValue) +
               ", \"end_value\": " + NumberText(t.endValue) + "}";
    }
    out += f.triggers.empty() ? "],\n" : "\n  ],\n";
    out += "  \"components\": [";
    for (size_t i = 0; i < f.components.size(); ++i) {
        const ComponentFact& c = f.components[i];
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"class\": " + JsonString(c.className) +
               ", \"component\": " + JsonString(c.component) +
               ", \"state\": " + JsonString(c.state) + "}";
    }
    out += f.components.empty() ? "],\n" : "\n  ],\n";
    out += "  \"nodes\": " + std::to_string(f.nodes) + ",\n";
    // The last member, hence no comma; one added after it needs the comma moved.
    out += "  \"depth\": " + std::to_string(f.depth) + "\n}\n";
    std::fputs(out.c_str(), stdout);
}

}  // namespace

int RunInfo(const InfoArgs& args) {
    LoadComponents();
    check::LoadedTexture texture = check::LoadTexture(args.file);
    // NotLoaded supplies the exit status here, and nothing has been written to standard output by
    // this function yet.
    if (!texture.loaded || texture.document == nullptr) {
        return NotLoaded("info", args.file, texture);
    }
    const TextureFacts facts = GatherFacts(*texture.document);
    if (args.json) {
        PrintJson(facts);
    } else {
        PrintText(facts);
    }
    return kExitClean;
}

}  // namespace tool
