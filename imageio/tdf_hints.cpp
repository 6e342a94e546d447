/*
 * Fills the render options for a texture from text hints, each looked up in a configuration
 * callback first and in the environment second. ReadHints asks Text for each hint, and Number,
 * Size and Tweaks parse strictly: leftover characters are an error, and the message names the
 * source the text came from. A hint that is absent leaves its option as it was. Size and memory
 * budget are read before the memory check that needs both. On failure, options read earlier stay
 * set.
 */
#include "imageio/tdf_hints.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "host/memory_budget.h"

namespace imageio {
namespace {

// One setting under its two names: name is passed to the configuration callback, variable to the
// environment one.
struct Hint {
    const char* name;
    const char* variable;
};

constexpr Hint kWidth{"tdf:width", "QUINTREL_TDF_WIDTH"};
constexpr Hint kHeight{"tdf:height", "QUINTREL_TDF_HEIGHT"};
constexpr Hint kFrame{"tdf:frame", "QUINTREL_TDF_FRAME"};
constexpr Hint kTweaks{"tdf:tweaks", "QUINTREL_TDF_TWEAKS"};
constexpr Hint kLibrary{"tdf:library", "QUINTREL_TDF_LIBRARY"};
constexpr Hint kMemoryBudget{"tdf:memory-budget", "QUINTREL_TDF_MEMORY_BUDGET"};

// A callback that is not set is skipped. Text found in the configuration ends the search even if
// it later fails to parse. *from is written only when something is found.
std::optional<std::string> Text(const HintSource& source, const Hint& hint, std::string* from) {
    if (source.config) {
        if (std::optional<std::string> text = source.config(hint.name)) {
            *from = hint.name;
            return text;
        }
    }
    if (source.environment) {
        if (std::optional<std::string> text = source.environment(hint.variable)) {
            *from = hint.variable;
            return text;
        }
    }
    return std::nullopt;
}

bool Number(std::string_view text, float* out) {
    // from_chars does not accept a leading plus sign, so it is taken off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reaching the end of the text rules out "1.5x". The isfinite test is needed because
    // from_chars also reads "inf" and "nan". *out changes only on success.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return false;
    }
    *out = value;
    return true;
}

bool Size(const HintSource& source, const Hint& hint, int* out, std::string* error) {
    std::string from;
    const std::optional<std::string> text = Text(source, hint, &from);
    // An absent hint is a success, and *out keeps its default.
    if (!text) {
        return true;
    }
    int value = 0;
    const auto [end, problem] = std::from_chars(text->data(), text->data() + text->size(), value);
    // A number too large for int comes back as an error code, so it gets the same message as one
    // out of range. A plus sign is not stripped here, so "+640" is refused.
    if (text->empty() || problem != std::errc() || end != text->data() + text->size() ||
        value < 1 || value > host::kMaxResolution) {
        *error = from + ": '" + *text + "' is not a whole number from 1 to " +
                 std::to_string(host::kMaxResolution);
        return false;
    }
    *out = value;
    return true;
}

// "NAME=VALUE" or "NAME=R,G,B", separated by ";".
bool Tweaks(std::string_view list, const std::string& from,
            std::vector<host::TweakOverrideOption>* tweaks, std::string* error) {
    while (!list.empty()) {
        const size_t semicolon = list.find(';');
        const std::string_view entry = list.substr(0, semicolon);
        // The list moves on before the entry is looked at, so the continue below cannot loop
        // forever. Empty entries, as in "a=1;;b=2;", are passed over.
        list =
            semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
        if (entry.empty()) {
            continue;
        }
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            *error = from + ": '" + std::string(entry) + "' is not NAME=VALUE or NAME=R,G,B";
            return false;
        }
        host::TweakOverrideOption tweak;
        tweak.name = std::string(entry.substr(0, equals));
        std::string_view value = entry.substr(equals + 1);
        bool good = true;
        // A comma anywhere in the value makes it a colour, otherwise it is a single number.
        if (value.find(',') == std::string_view::npos) {
            tweak.hasValue = good = Number(value, &tweak.value);
        } else {
            for (int i = 0; i < 3 && good; ++i) {
                const size_t comma = value.find(',');
                // A comma must follow the first two parts and not the third: "1,2" fails at the
                // second part, "1,2,3,4" at the third.
                if ((i < 2) != (comma != std::string_view::npos)) {
                    good = false;
                    break;
                }
                good = Number(value.substr(0, comma), &tweak.color[i]);
                value =
                    comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
            }
            tweak.hasColor = good;
        }
        if (!good) {
            *error = from + ": '" + std::string(entry) + "' is not NAME=VALUE or NAME=R,G,B";
            return false;
        }
        for (const host::TweakOverrideOption& known : *tweaks) {
            if (known.name == tweak.name) {
                *error = from + ": tweak '" + tweak.name + "' given twice";
                return false;
            }
        }
        // Checked before adding, so exactly kMaxTweakOverrides entries are still accepted.
        if (static_cast<int>(tweaks->size()) == host::kMaxTweakOverrides) {
            *error = from + ": more than " + std::to_string(host::kMaxTweakOverrides) + " tweaks";
            return false;
        }
        tweaks->push_back(tweak);
    }
    return true;
}

}  // namespace

bool ReadHints(const std::string& texture, const HintSource& source, Hints* hints,
               std::string* error) {
    host::RenderOptions& o = hints->options;
    o.texture = texture;
    o.object = host::ObjectKind::kPlane;
    o.space = 1;  // object
    // The width is read first, so if both are wrong only its error is reported.
    if (!Size(source, kWidth, &o.width, error) || !Size(source, kHeight, &o.height, error)) {
        return false;
    }
    std::string from;
    if (const std::optional<std::string> budget = Text(source, kMemoryBudget, &from)) {
        const std::optional<uint64_t> bytes = host::ParseMemorySize(*budget);
        if (!bytes) {
            *error = from + ": '" + *budget + "' is not a size from 1M to 1024T";
            return false;
        }
        o.memoryBudget = *bytes;
    }
    // Runs even when no hint was given, on the defaults then in place. The message gets both names
    // of the budget hint, so the user can see what to raise.
    const std::string over = host::OverBudget(
        "a " + std::to_string(o.width) + " x " + std::to_string(o.height) + " image of " + texture,
        host::ReaderImageMemory(o.width, o.height), o.memoryBudget,
        std::string(kMemoryBudget.name) + " or " + kMemoryBudget.variable);
    if (!over.empty()) {
        *error = over;
        return false;
    }
    if (const std::optional<std::string> frame = Text(source, kFrame, &from)) {
        if (!Number(*frame, &o.frame)) {
            *error = from + ": '" + *frame + "' is not a finite number";
            return false;
        }
    }
    // Only the form is checked here; names are not compared with the tweaks the texture has.
    if (const std::optional<std::string> tweaks = Text(source, kTweaks, &from)) {
        if (!Tweaks(*tweaks, from, &o.tweaks, error)) {
            return false;
        }
    }
    if (const std::optional<std::string> library = Text(source, kLibrary, &from)) {
        hints->library = *library;
    }
    return true;
}

}  // namespace imageio
