/*
 * Sets up and tears down a temporary shader instance while its messages are captured, then reads
 * the texture's facts out of those lines. The caller's setupState is borrowed for the two calls,
 * with its shader pointer swapped and put back.
 */
#include "host/texture_probe.h"

#include <memory>
#include <string_view>

#include "host/host_messages.h"

namespace host {
namespace {

// Returns the position plus one, so "Bump" is 3 and an unknown name is 0.
int KindNamed(std::string_view name) {
    static const char* const kNames[] = {"Color", "Percent", "Bump", "Shaded"};
    for (int i = 0; i < 4; ++i) {
        if (name == kNames[i]) {
            return i + 1;
        }
    }
    return 0;
}

bool StartsWith(std::string_view text, std::string_view prefix, std::string_view* rest) {
    if (text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    *rest = text.substr(prefix.size());
    return true;
}

// Order matters: the first type line sets both kinds, and a later convert line changes only kind.
// Type "Color" followed by convert "Bump" leaves fileKind 1 and kind 3.
void ReadLine(std::string_view line, TextureFacts* facts) {
    std::string_view rest;
    if (StartsWith(line, "KVEtexture loaded:: ", &rest)) {
        facts->loaded = true;
        facts->name = std::string(rest);
    } else if (!facts->kindRead && StartsWith(line, "..... type:: ", &rest)) {
        // The kind's line comes first; at verbosity 2 each colour, percent or
        // bump override adds one of its own ("..... type:: Color").
        facts->fileKind = facts->kind = KindNamed(rest);
        facts->kindRead = true;
    } else if (StartsWith(line, "...convert:: ", &rest)) {
        facts->kind = KindNamed(rest);
    } else if (StartsWith(line, "KVEmessage  :: ", &rest)) {
        facts->engineMessages.emplace_back(rest);
    }
}

}  // namespace

TextureFacts ProbeTexture(const ShaderLibrary& library, const ShaderInstance& main,
                          HostState& setupState, int verbose) {
    auto probe = std::make_unique<ShaderInstance>();
    probe->CopyParameters(main);
    // Changed on the copy only, so the main instance keeps its own verbosity.
    probe->Parameters().verbose = verbose;
    TextureFacts facts;
    MessageCapture capture;
    miFunction* const before = setupState.state.shader;
    setupState.state.shader = probe->Function();
    miBoolean ignored = 0;
    library.init(&setupState.state, &probe->Parameters(), &ignored);
    library.exit(&setupState.state, &probe->Parameters());
    // The probe is destroyed on return, so leaving its function in the state would leave a
    // dangling pointer.
    setupState.state.shader = before;
    for (const MessageCapture::Line& line : capture.Lines()) {
        ReadLine(line.text, &facts);
    }
    // A type line may have been read without a loaded line; its kinds are then dropped.
    if (!facts.loaded) {
        facts.kind = facts.fileKind = 0;
    }
    return facts;
}

}  // namespace host
