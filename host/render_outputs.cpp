/*
 * Turns the output names of a comma-separated list into OutputDefinition values and works out
 * their channels. ParseOutputList cuts the list and has FindOutput resolve each piece, first
 * against the fixed names, then against the attribute table, and last against the names that earn
 * a more exact error. ChannelCount and ChannelNames read only the finished definition, where an
 * empty component list stands for one channel, so both must keep treating it alike.
 */
#include "host/render_outputs.h"

#include <algorithm>
#include <iterator>

namespace host {
namespace {

// FindOutput uses vector to pick the suffixes only when components is 3, but copies it to
// signedUnit in either case, so a one-component entry with unsigned values has to keep it false.
struct AttributeEntry {
    const char* name;
    AttributeRoute route;
    int components;  // 1 or 3
    bool vector;     // X, Y, Z (signed) rather than R, G, B
};

// The attributes of a shaded texture that the shader's source and alpha
// tables reach, in the order of those tables.
constexpr AttributeEntry kAttributes[] = {
    {"Color", {0, -1}, 3, false},         {"Bump", {1, -1}, 3, true},
    {"Diffuse level", {3, -1}, 1, false}, {"Specular level", {4, -1}, 1, false},
    {"Glossiness", {5, -1}, 1, false},    {"Reflectivity", {6, -1}, 1, false},
    {"Metal level", {7, -1}, 1, false},   {"Anisotropy", {8, -1}, 1, false},
    {"Luminosity", {9, -1}, 1, false},    {"Transparency", {10, -1}, 1, false},
    {"Alpha", {11, -1}, 1, false},        {"Environment", {-1, 9}, 1, false},
    {"CC level", {-1, 11}, 1, false},     {"CC glossiness", {-1, 12}, 1, false},
    {"CC thickness", {-1, 13}, 1, false}, {"CC smoothness", {-1, 14}, 1, false},
};

// Surface attributes that neither table names: a renderer cannot ask for them.
constexpr const char* kUnreachable[] = {"Percent",           "Elevation",      "Diffuse function",
                                        "Specular function", "Specular color", "Aniso dir",
                                        "Refraction"};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

}  // namespace

// error is written only when nothing is returned; on success it keeps whatever it held.
std::optional<OutputDefinition> FindOutput(std::string_view name, std::string* error) {
    OutputDefinition output;
    output.name = std::string(name);
    if (name == "alpha") {
        output.kind = OutputKind::kAlpha;
        return output;
    }
    if (name == "grey") {
        output.kind = OutputKind::kGrey;
        return output;
    }
    if (name == "height") {
        output.kind = OutputKind::kHeight;
        return output;
    }
    if (name == "normal" || name == "point") {
        output.kind = name == "normal" ? OutputKind::kNormal : OutputKind::kPoint;
        output.components = {"X", "Y", "Z"};
        output.signedUnit = name == "normal";
        return output;
    }
    for (const AttributeEntry& entry : kAttributes) {
        if (name == entry.name) {
            output.kind = OutputKind::kAttribute;
            output.route = entry.route;
            // "Bump" ends with route {1, -1}, suffixes X, Y, Z and signedUnit set, while "CC
            // level" ends with {-1, 11} and no suffixes, so it counts as one channel.
            if (entry.components == 3) {
                output.components = entry.vector ? std::vector<std::string>{"X", "Y", "Z"}
                                                 : std::vector<std::string>{"R", "G", "B"};
            }
            output.signedUnit = entry.vector;
            return output;
        }
    }
    if (std::find(std::begin(kUnreachable), std::end(kUnreachable), name) !=
        std::end(kUnreachable)) {
        *error = "the shader's source and alpha choices do not reach the attribute " + Quoted(name);
        return std::nullopt;
    }
    *error = Quoted(name) +
             " is not alpha, grey, height, normal, point or an attribute of a shaded texture";
    return std::nullopt;
}

// New definitions are appended, so those found before a bad name stay in outputs when this returns
// false.
bool ParseOutputList(std::string_view list, std::vector<OutputDefinition>* outputs,
                     std::string* error) {
    size_t start = 0;
    // For "grey,normal" the first comma is at 4, which gives "grey" and start 5; the next search
    // finds none, so the rest, "normal", is the last name. A trailing comma leaves start at the
    // list's length, where substr still works and yields the empty name refused below. Spaces are
    // not trimmed.
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string_view name =
            list.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (name.empty()) {
            *error = "empty output name in " + Quoted(list);
            return false;
        }
        const std::optional<OutputDefinition> output = FindOutput(name, error);
        if (!output) {
            return false;
        }
        // The check covers whatever outputs held before the call too, so a name repeated across
        // two lists that fill the same vector is also refused.
        for (const OutputDefinition& known : *outputs) {
            if (known.name == output->name) {
                *error = "output " + Quoted(name) + " named twice";
                return false;
            }
        }
        outputs->push_back(*output);
        if (comma == std::string_view::npos) {
            return true;
        }
        start = comma + 1;
    }
}

int ChannelCount(const OutputDefinition& output) {
    return output.components.empty() ? 1 : static_cast<int>(output.components.size());
}

// The alpha test has to come first, because that output has no components either and would
// otherwise be called "alpha". The attribute "Alpha" has another kind and keeps its own name;
// "Color" gives "Color.R", "Color.G" and "Color.B".
std::vector<std::string> ChannelNames(const OutputDefinition& output) {
    if (output.kind == OutputKind::kAlpha) {
        return {"A"};
    }
    if (output.components.empty()) {
        return {output.name};
    }
    std::vector<std::string> names;
    for (const std::string& component : output.components) {
        names.push_back(output.name + "." + component);
    }
    return names;
}

}  // namespace host
