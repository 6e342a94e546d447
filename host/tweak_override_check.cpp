/*
 * Holds a list of overrides against the tweaks a texture has and words a message for the first
 * that does not fit. Each override passes the same gates in order: its name must exist, its type
 * must be one that can be overridden, a ramp needs a type that ramps, and a value or colour must
 * match the type. The later gates count on the earlier ones having passed. No state is kept
 * between calls; the returned text is the whole result.
 */
#include "host/tweak_override_check.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "host/closest_name.h"

namespace host {
namespace {

// Matched exactly, case included. The messages below spell these names out by hand, so a change
// here needs one there too.
constexpr std::string_view kNumberTypes[] = {"Float", "Integer", "Percent",
                                             "Bump",  "Mapping", "Sampling"};
// Per sample the shader evaluates scalar and colour overrides only.
constexpr std::string_view kRampTypes[] = {"Float", "Percent", "Bump", "Color"};

// The texture's tweaks, bounded: a listing is meant to be read.
constexpr size_t kListedTweaks = 24;

bool OneOf(std::string_view type, std::span<const std::string_view> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// An empty type is in neither type list and is not "Color", so such a tweak is refused as one the
// shader does not override.
std::string TypeName(const TextureTweak& tweak) {
    return tweak.type.empty() ? "Boolean or String" : tweak.type;
}

// The word must not be empty, as front() reads its first letter; TypeName sees to that. "Integer"
// gets "an", "Float" gets "a".
std::string Article(const std::string& word) {
    return std::string_view("AEIOU").find(word.front()) != std::string_view::npos ? "an " : "a ";
}

std::string Listing(const std::vector<TextureTweak>& tweaks) {
    if (tweaks.empty()) {
        return "the texture has no tweaks";
    }
    std::string text = "the texture's tweaks: ";
    for (size_t i = 0; i < tweaks.size() && i < kListedTweaks; ++i) {
        text += (i > 0 ? ", " : "") + tweaks[i].name + " (" + TypeName(tweaks[i]) + ")";
    }
    // With 30 tweaks, 24 are named and the text ends in " and 6 more".
    if (tweaks.size() > kListedTweaks) {
        text += " and " + std::to_string(tweaks.size() - kListedTweaks) + " more";
    }
    return text;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

std::string CheckTweakOverrides(const std::string& texture,
                                const std::vector<TweakOverrideOption>& overrides,
                                const std::vector<TextureTweak>& tweaks) {
    std::vector<std::string> names;
    for (const TextureTweak& tweak : tweaks) {
        names.push_back(tweak.name);
    }
    for (const TweakOverrideOption& given : overrides) {
        // The option the override came by, for the message.
        const std::string option = given.ramp       ? "--ramp-tweak"
                                   : given.hasValue ? "--tweak"
                                                    : "--tweak-color";
        const auto found = std::find_if(tweaks.begin(), tweaks.end(), [&](const TextureTweak& t) {
            return t.name == given.name;
        });
        if (found == tweaks.end()) {
            const std::string closest = ClosestName(given.name, names);
            return option + ": " + texture + " has no tweak " + Quoted(given.name) +
                   (closest.empty() ? "" : " (did you mean " + closest + "?)") + "; " +
                   Listing(tweaks);
        }
        const std::string type = TypeName(*found);
        const auto what = [&](const std::string& by) {
            return by + ": " + Quoted(given.name) + " is " + Article(type) + type + " tweak";
        };
        const bool number = OneOf(found->type, kNumberTypes);
        const bool color = found->type == "Color";
        // Past this check exactly one of number and color is true, which the checks below build
        // on.
        if (!number && !color) {
            return what(option) + ", which the shader does not override; --tweak sets " +
                   "Float, Integer, Percent, Bump, Mapping and Sampling tweaks, --tweak-color " +
                   "Color ones; " + Listing(tweaks);
        }
        // Only Integer, Mapping and Sampling can stop here, all of them number types, so the
        // advice to use --tweak holds.
        if (given.ramp && !OneOf(found->type, kRampTypes)) {
            return what("--ramp-tweak") +
                   ", and --ramp-tweak ramps Float, Percent, Bump and Color tweaks only " +
                   "(use --tweak); " + Listing(tweaks);
        }
        if (given.hasValue && !number) {
            return what("--tweak") +
                   ": --tweak sets Float, Integer, Percent, Bump, Mapping and Sampling " +
                   "tweaks, --tweak-color Color ones (use --tweak-color " + given.name +
                   "=R,G,B); " + Listing(tweaks);
        }
        // An override with both a value and a colour fails here or just above, since no type is
        // both.
        if (given.hasColor && !color) {
            return what("--tweak-color") +
                   ": --tweak-color sets Color tweaks, --tweak Float, Integer, Percent, " +
                   "Bump, Mapping and Sampling ones (use --tweak " + given.name + "=VALUE); " +
                   Listing(tweaks);
        }
    }
    return {};
}

}  // namespace host
