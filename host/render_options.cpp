#include "host/render_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

namespace host {
namespace {

const char kUsage[] =
    "Usage: quintrel-render TEXTURE.tdf [options]\n"
    "Renders a sphere (or a plane) shaded by the quintrelMR shader library with the\n"
    "texture TEXTURE.tdf and writes the image as PNG.\n"
    "\n"
    "Image:\n"
    "  -o, --output FILE          image to write (default quintrel.png)\n"
    "      --res W H              image size in pixels (default 512 512)\n"
    "  -t, --threads N            rendering threads, 0 for every hardware thread (default 0)\n"
    "      --samples N            N x N samples per pixel, 1 to 16 (default 1)\n"
    "      --object NAME          sphere (default) or plane\n"
    "  -l, --library FILE         shader library to load (default: the build tree's\n"
    "                             libquintrelMR.so; installed, its install tree's)\n"
    "\n"
    "Shader parameters:\n"
    "      --convert KIND         keep (default), color, percent or bump, or 0 to 3\n"
    "      --source N             output of a shaded texture, 0 to 11 (default 0, Color)\n"
    "      --alpha N              alpha of a shaded texture, 0 to 14 (default 0, None)\n"
    "      --bump-scale F         bump scale (default 1)\n"
    "      --bump-size F          bump sample size in percent (default 1)\n"
    "  -v, --verbose N            shader verbosity, 0 to 4 (default 0)\n"
    "      --scale X Y Z          texture scale per axis, none of them 0 (default 1 1 1)\n"
    "      --point                evaluate at the shading point (the default)\n"
    "      --coordinate X Y Z     evaluate at this coordinate instead\n"
    "      --space NAME           internal (default), object, world, camera or raster,\n"
    "                             or 0 to 4\n"
    "      --frame F              frame number (default 1)\n"
    "      --frames FIRST-LAST    render frames FIRST to LAST, one image each: a run of #\n"
    "                             in the output name becomes the frame number padded\n"
    "                             to its length (wood.####.png), otherwise the number\n"
    "                             goes before the extension (wood.0001.png)\n"
    "      --tweak NAME=VALUE     override a number tweak (at most 12 tweaks in all)\n"
    "      --tweak-color NAME=R,G,B\n"
    "                             override a colour tweak (components 0 to 1)\n"
    "      --ramp-tweak NAME      connect the tweak to the host ramp: 0 (black) at the\n"
    "                             left edge of the image to 1 (white) at the right\n"
    "\n"
    "  -h, --help                 show this help and exit\n"
    "      --version              show the version and exit\n"
    "\n"
    "Tweak overrides take the shader's override slots in the order their names first\n"
    "appear. Exit status: 0 rendered, 1 render failed, 2 bad command line.\n";

class Parser {
  public:
    Parser(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    CommandLine Run();

  private:
    bool Fail(std::string message) {
        if (result_.error.empty()) {
            result_.error = std::move(message);
        }
        return false;
    }
    bool Values(std::string_view option, int count, const char** out);
    bool WholeNumber(std::string_view option, const char* text, int low, int high, int* out);
    bool Number(std::string_view option, const char* text, float* out);
    bool Numbers(std::string_view option, float* out, int count);
    bool Choice(std::string_view option, const char* text, const char* const* names, int count,
                int* out);
    bool Option(std::string_view option);
    TweakOverrideOption* Slot(std::string_view option, std::string_view name);
    bool Tweak(std::string_view option, const char* text);
    bool TweakColor(std::string_view option, const char* text);
    bool RampTweak(std::string_view option, const char* text);
    bool Frames(std::string_view option, const char* text);

    int argc_;
    const char* const* argv_;
    int next_ = 1;
    CommandLine result_;
    bool haveTexture_ = false;
    bool haveFrame_ = false;
};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

bool Parser::Values(std::string_view option, int count, const char** out) {
    if (argc_ - next_ < count) {
        return Fail(std::string(option) + (count == 1
                                               ? " needs a value"
                                               : " needs " + std::to_string(count) + " values"));
    }
    for (int i = 0; i < count; ++i) {
        out[i] = argv_[next_++];
    }
    return true;
}

bool Parser::WholeNumber(std::string_view option, const char* text, int low, int high, int* out) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error == std::errc::invalid_argument ||
        end != digits.data() + digits.size()) {
        return Fail(std::string(option) + ": " + Quoted(text) + " is not a whole number");
    }
    if (error == std::errc::result_out_of_range || value < low || value > high) {
        return Fail(std::string(option) + ": " + std::string(text) + " is out of range (" +
                    std::to_string(low) + " to " + std::to_string(high) + ")");
    }
    *out = value;
    return true;
}

bool Parser::Number(std::string_view option, const char* text, float* out) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        return Fail(std::string(option) + ": " + Quoted(text) + " is not a finite number");
    }
    *out = value;
    return true;
}

bool Parser::Numbers(std::string_view option, float* out, int count) {
    const char* texts[3] = {};
    if (!Values(option, count, texts)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!Number(option, texts[i], &out[i])) {
            return false;
        }
    }
    return true;
}

bool Parser::Choice(std::string_view option, const char* text, const char* const* names, int count,
                    int* out) {
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(text, names[i]) == 0) {
            *out = i;
            return true;
        }
    }
    int value = 0;
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
        value >= 0 && value < count) {
        *out = value;
        return true;
    }
    std::string known;
    for (int i = 0; i < count; ++i) {
        known += (i == 0 ? "" : i + 1 == count ? " or " : ", ");
        known += names[i];
    }
    return Fail(std::string(option) + ": " + Quoted(text) + " is not " + known + " (or 0 to " +
                std::to_string(count - 1) + ")");
}

TweakOverrideOption* Parser::Slot(std::string_view option, std::string_view name) {
    for (TweakOverrideOption& slot : result_.options.tweaks) {
        if (slot.name == name) {
            return &slot;
        }
    }
    if (static_cast<int>(result_.options.tweaks.size()) == kMaxTweakOverrides) {
        Fail(std::string(option) + ": more than " + std::to_string(kMaxTweakOverrides) +
             " tweaks overridden");
        return nullptr;
    }
    result_.options.tweaks.emplace_back();
    result_.options.tweaks.back().name = std::string(name);
    return &result_.options.tweaks.back();
}

bool Parser::Tweak(std::string_view option, const char* text) {
    const std::string_view pair(text);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return Fail(std::string(option) + ": " + Quoted(text) + " is not NAME=VALUE");
    }
    float value = 0.0f;
    const std::string number(pair.substr(equals + 1));
    if (!Number(option, number.c_str(), &value)) {
        return false;
    }
    TweakOverrideOption* slot = Slot(option, pair.substr(0, equals));
    if (slot == nullptr) {
        return false;
    }
    if (slot->hasValue || slot->ramp) {
        return Fail(std::string(option) + ": tweak " + Quoted(slot->name) + " already has a value");
    }
    slot->hasValue = true;
    slot->value = value;
    return true;
}

bool Parser::TweakColor(std::string_view option, const char* text) {
    const std::string_view pair(text);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return Fail(std::string(option) + ": " + Quoted(text) + " is not NAME=R,G,B");
    }
    float color[3] = {};
    std::string_view rest = pair.substr(equals + 1);
    for (int i = 0; i < 3; ++i) {
        const size_t comma = rest.find(',');
        if ((i < 2) != (comma != std::string_view::npos)) {
            return Fail(std::string(option) + ": " + Quoted(text) + " is not NAME=R,G,B");
        }
        const std::string number(rest.substr(0, comma));
        if (!Number(option, number.c_str(), &color[i])) {
            return false;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    TweakOverrideOption* slot = Slot(option, pair.substr(0, equals));
    if (slot == nullptr) {
        return false;
    }
    if (slot->hasColor || slot->ramp) {
        return Fail(std::string(option) + ": tweak " + Quoted(slot->name) +
                    " already has a colour");
    }
    slot->hasColor = true;
    std::memcpy(slot->color, color, sizeof color);
    return true;
}

bool Parser::RampTweak(std::string_view option, const char* text) {
    if (*text == '\0') {
        return Fail(std::string(option) + ": empty tweak name");
    }
    TweakOverrideOption* slot = Slot(option, text);
    if (slot == nullptr) {
        return false;
    }
    if (slot->hasValue || slot->hasColor || slot->ramp) {
        return Fail(std::string(option) + ": tweak " + Quoted(slot->name) + " already has a value");
    }
    slot->ramp = true;
    return true;
}

bool Parser::Frames(std::string_view option, const char* text) {
    // The dash after a leading minus sign separates, so "-3-5" reads as a
    // first frame of -3 and gets the range message.
    const std::string_view range(text);
    const size_t dash = range.size() > 1 ? range.find('-', 1) : std::string_view::npos;
    if (dash == std::string_view::npos) {
        return Fail(std::string(option) + ": " + Quoted(text) + " is not FIRST-LAST");
    }
    const std::string first(range.substr(0, dash));
    const std::string last(range.substr(dash + 1));
    RenderOptions& o = result_.options;
    if (!WholeNumber(option, first.c_str(), 0, kMaxFrameNumber, &o.firstFrame) ||
        !WholeNumber(option, last.c_str(), 0, kMaxFrameNumber, &o.lastFrame)) {
        return false;
    }
    if (o.firstFrame > o.lastFrame) {
        return Fail(std::string(option) + ": first frame " + first + " is after last frame " +
                    last);
    }
    const int64_t count = int64_t{o.lastFrame} - o.firstFrame + 1;
    if (count > kMaxSequenceFrames) {
        return Fail(std::string(option) + ": " + std::string(range) + " is " +
                    std::to_string(count) + " frames (at most " +
                    std::to_string(kMaxSequenceFrames) + ")");
    }
    o.sequence = true;
    return true;
}

bool Parser::Option(std::string_view option) {
    static const char* const kConvertNames[] = {"keep", "color", "percent", "bump"};
    static const char* const kSpaceNames[] = {"internal", "object", "world", "camera", "raster"};
    static const char* const kObjectNames[] = {"sphere", "plane"};
    RenderOptions& o = result_.options;
    const char* v[2] = {};
    if (option == "-o" || option == "--output") {
        if (!Values(option, 1, v)) {
            return false;
        }
        if (*v[0] == '\0') {
            return Fail(std::string(option) + ": empty file name");
        }
        o.output = v[0];
        return true;
    }
    if (option == "-l" || option == "--library") {
        if (!Values(option, 1, v)) {
            return false;
        }
        if (*v[0] == '\0') {
            return Fail(std::string(option) + ": empty file name");
        }
        o.library = v[0];
        return true;
    }
    if (option == "--res") {
        return Values(option, 2, v) && WholeNumber(option, v[0], 1, kMaxResolution, &o.width) &&
               WholeNumber(option, v[1], 1, kMaxResolution, &o.height);
    }
    if (option == "-t" || option == "--threads") {
        return Values(option, 1, v) && WholeNumber(option, v[0], 0, kMaxThreads, &o.threads);
    }
    if (option == "--samples") {
        return Values(option, 1, v) &&
               WholeNumber(option, v[0], 1, kMaxSamplesPerSide, &o.samplesPerSide);
    }
    if (option == "--object") {
        int kind = 0;
        if (!Values(option, 1, v) || !Choice(option, v[0], kObjectNames, 2, &kind)) {
            return false;
        }
        o.object = kind == 0 ? ObjectKind::kSphere : ObjectKind::kPlane;
        return true;
    }
    if (option == "--convert") {
        return Values(option, 1, v) && Choice(option, v[0], kConvertNames, 4, &o.convertTo);
    }
    if (option == "--space") {
        return Values(option, 1, v) && Choice(option, v[0], kSpaceNames, 5, &o.space);
    }
    if (option == "--source") {
        return Values(option, 1, v) && WholeNumber(option, v[0], 0, 11, &o.source);
    }
    if (option == "--alpha") {
        return Values(option, 1, v) && WholeNumber(option, v[0], 0, 14, &o.alpha);
    }
    if (option == "-v" || option == "--verbose") {
        return Values(option, 1, v) && WholeNumber(option, v[0], 0, 4, &o.verbose);
    }
    if (option == "--bump-scale") {
        return Numbers(option, &o.bumpScale, 1);
    }
    if (option == "--bump-size") {
        return Numbers(option, &o.bumpSize, 1);
    }
    if (option == "--frame") {
        haveFrame_ = true;
        return Numbers(option, &o.frame, 1);
    }
    if (option == "--frames") {
        return Values(option, 1, v) && Frames(option, v[0]);
    }
    if (option == "--scale") {
        if (!Numbers(option, o.scale, 3)) {
            return false;
        }
        if (o.scale[0] == 0.0f || o.scale[1] == 0.0f || o.scale[2] == 0.0f) {
            return Fail(std::string(option) + ": a scale of 0 gives an infinite texture factor");
        }
        return true;
    }
    if (option == "--point") {
        o.useShadingPoint = true;
        return true;
    }
    if (option == "--coordinate") {
        o.useShadingPoint = false;
        return Numbers(option, o.coordinate, 3);
    }
    if (option == "--tweak") {
        return Values(option, 1, v) && Tweak(option, v[0]);
    }
    if (option == "--tweak-color") {
        return Values(option, 1, v) && TweakColor(option, v[0]);
    }
    if (option == "--ramp-tweak") {
        return Values(option, 1, v) && RampTweak(option, v[0]);
    }
    return Fail("unknown option " + Quoted(option) + " (see --help)");
}

CommandLine Parser::Run() {
    while (next_ < argc_) {
        const std::string_view argument(argv_[next_++]);
        if (argument == "-h" || argument == "--help") {
            result_.action = CommandAction::kHelp;
            return result_;
        }
        if (argument == "--version") {
            result_.action = CommandAction::kVersion;
            return result_;
        }
        if (argument.size() > 1 && argument.front() == '-') {
            if (!Option(argument)) {
                break;
            }
            continue;
        }
        if (haveTexture_) {
            Fail("more than one texture file given (" + Quoted(result_.options.texture) + " and " +
                 Quoted(argument) + ")");
            break;
        }
        if (argument.empty()) {
            Fail("empty texture file name");
            break;
        }
        result_.options.texture = std::string(argument);
        haveTexture_ = true;
    }
    if (result_.error.empty() && haveFrame_ && result_.options.sequence) {
        Fail("--frame and --frames cannot be used together");
    }
    if (result_.error.empty() && !haveTexture_) {
        Fail("no texture file given (see --help)");
    }
    if (!result_.error.empty()) {
        result_.action = CommandAction::kError;
    }
    return result_;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    return Parser(argc, argv).Run();
}

const char* UsageText() {
    return kUsage;
}

}  // namespace host
