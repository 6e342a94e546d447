#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The outputs an image can hold besides its colour (--aov): what each is,
// how many channels it has and what they are called.
namespace host {

enum class OutputKind {
    kAlpha,      // the colour's alpha
    kGrey,       // the texture's percent output
    kHeight,     // the texture's value as a bump
    kNormal,     // the bumped normal in the surface's tangent frame
    kPoint,      // the point the texture is evaluated at, in texture space
    kAttribute,  // one attribute of a shaded texture
};

// How an attribute of a shaded texture reaches a renderer: as the colour of
// an instance whose source names it, or as the alpha of one whose alpha
// choice names it (only the first component then). -1 where there is none.
struct AttributeRoute {
    int source = -1;
    int alpha = -1;
};

struct OutputDefinition {
    std::string name;
    OutputKind kind = OutputKind::kAlpha;
    // Channel suffixes ("X", "Y", "Z"); empty for a one-channel output.
    std::vector<std::string> components;
    // Values from -1 to 1, written as 0 to 1 in integer files.
    bool signedUnit = false;
    AttributeRoute route;
};

// The output called name (case matters: "alpha" is the colour's alpha,
// "Alpha" the shaded texture's attribute), or nothing with error set to a
// one-line reason.
std::optional<OutputDefinition> FindOutput(std::string_view name, std::string* error);

// A comma-separated list of names, in order, each at most once. On failure
// returns false with error set.
bool ParseOutputList(std::string_view list, std::vector<OutputDefinition>* outputs,
                     std::string* error);

int ChannelCount(const OutputDefinition& output);

// The output's channels in a multi-channel file: "grey", "normal.X", ...
std::vector<std::string> ChannelNames(const OutputDefinition& output);

}  // namespace host
