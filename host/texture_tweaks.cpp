/*
 * Runs a temporary shader instance with its messages captured, then parses the lines as a small
 * state machine. Lines count for nothing until the listing's count line; after that a name line
 * opens an entry and a type line fills the latest one.
 */
#include "host/texture_tweaks.h"

#include <memory>
#include <string_view>

#include "host/host_messages.h"

namespace host {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix, std::string_view* rest) {
    if (text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    *rest = text.substr(prefix.size());
    return true;
}

}  // namespace

std::optional<std::vector<TextureTweak>> ListTextureTweaks(const ShaderLibrary& library,
                                                           const ShaderInstance& main,
                                                           HostState& setupState) {
    auto probe = std::make_unique<ShaderInstance>();
    // Working on a copy lets the verbosity and override switches change without touching the main
    // instance.
    probe->CopyParameters(main);
    ParameterBlock& parameters = probe->Parameters();
    parameters.verbose = 3;
    // Overrides off: their lines would mix with the listing's.
    for (miBoolean& enable : parameters.tweakEnable) {
        enable = 0;
    }
    // Declared outside the block so that the lines outlive the capture, which ends before parsing
    // starts.
    std::vector<MessageCapture::Line> lines;
    {
        MessageCapture capture;
        miFunction* const before = setupState.state.shader;
        setupState.state.shader = probe->Function();
        miBoolean ignored = 0;
        library.init(&setupState.state, &parameters, &ignored);
        library.exit(&setupState.state, &parameters);
        // Put back before the probe goes away, as the state would otherwise point into a destroyed
        // instance.
        setupState.state.shader = before;
        lines = capture.Lines();
    }
    // The listing starts at its count; the texture's own kind line, also a
    // "type" line, comes before it.
    std::optional<std::vector<TextureTweak>> tweaks;
    for (const MessageCapture::Line& line : lines) {
        std::string_view rest;
        if (StartsWith(line.text, "KVEtweak n:: ", &rest)) {
            // From here an empty list is a valid answer, distinct from no listing at all.
            tweaks.emplace();
        } else if (!tweaks) {
            continue;
        } else if (StartsWith(line.text, "KVEtweak name:: ", &rest)) {
            // The type starts empty and stays so if no type line follows: name a, type Float, name
            // b yields a with "Float" and b with "".
            tweaks->push_back({std::string(rest), std::string()});
        } else if (tweaks->empty()) {
            // Without an entry there is no back() to write a type to.
            continue;
        } else if (StartsWith(line.text, "..... type:: ", &rest)) {
            tweaks->back().type = std::string(rest);
        } else if (line.text == "KVEtweak UNKNOWN") {
            tweaks->back().type = "UNKNOWN";
        }
    }
    return tweaks;
}

}  // namespace host
