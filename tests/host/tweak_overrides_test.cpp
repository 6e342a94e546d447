// Tweak overrides on the command line are judged against the texture's own
// tweaks before any pixel: an unknown name or a value of the wrong kind is a
// bad command line (exit 2, one line that names the kinds and lists the
// tweaks), where the shader would change the picture without a word.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/host/cli_runner.h"

namespace {

using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kData = std::string(QUINTREL_TEST_DATA_DIR) + "/";
const std::string kKinds = kData + "host/tweak_kinds.tdf";
const std::string kSurface = kData + "imageio/tint_tweak_colours_surface.tdf";
const std::string kKindsTweaks =
    "the texture's tweaks: Ink (Color), Frequency (Float), Axis (Integer), Width (Float), "
    "Invert (Boolean or String)";
const std::string kNumberKinds = "Float, Integer, Percent, Bump, Mapping and Sampling";

TEST(RenderTweakOverrides, WrongNamesAndKindsAreRefused) {
    struct Case {
        std::string texture;
        std::vector<std::string> options;
        std::string reason;
    };
    const Case cases[] = {
        {kKinds,
         {"--tweak", "Frequncy=2"},
         "--tweak: " + kKinds + " has no tweak 'Frequncy' (did you mean Frequency?); " +
             kKindsTweaks},
        {kKinds,
         {"--tweak-color", "ink=1,0,0"},
         "--tweak-color: " + kKinds + " has no tweak 'ink' (did you mean Ink?); " + kKindsTweaks},
        {kKinds,
         {"--tweak", "Frequency=2", "--ramp-tweak", "Colour"},
         "--ramp-tweak: " + kKinds + " has no tweak 'Colour'; " + kKindsTweaks},
        {kKinds,
         {"--tweak", "Ink=0.5"},
         "--tweak: 'Ink' is a Color tweak: --tweak sets " + kNumberKinds +
             " tweaks, --tweak-color Color ones (use --tweak-color Ink=R,G,B); " + kKindsTweaks},
        {kKinds,
         {"--tweak-color", "Ink=1,0,0", "--tweak", "Ink=1"},
         "--tweak: 'Ink' is a Color tweak: --tweak sets " + kNumberKinds +
             " tweaks, --tweak-color Color ones (use --tweak-color Ink=R,G,B); " + kKindsTweaks},
        {kKinds,
         {"--tweak-color", "Axis=0,1,0"},
         "--tweak-color: 'Axis' is an Integer tweak: --tweak-color sets Color tweaks, --tweak " +
             kNumberKinds + " ones (use --tweak Axis=VALUE); " + kKindsTweaks},
        {kKinds,
         {"--tweak", "Invert=1"},
         "--tweak: 'Invert' is a Boolean or String tweak, which the shader does not override; "
         "--tweak sets " +
             kNumberKinds + " tweaks, --tweak-color Color ones; " + kKindsTweaks},
        {kKinds,
         {"--ramp-tweak", "Axis"},
         "--ramp-tweak: 'Axis' is an Integer tweak, and --ramp-tweak ramps Float, Percent, Bump "
         "and Color tweaks only (use --tweak); " +
             kKindsTweaks},
        {kSurface,
         {"--tweak-color", "Diffuse=1,0,0"},
         "--tweak-color: 'Diffuse' is a Percent tweak: --tweak-color sets Color tweaks, --tweak " +
             kNumberKinds +
             " ones (use --tweak Diffuse=VALUE); the texture's tweaks: Tint (Color), Diffuse "
             "(Percent)"},
        {kData + "tools/check/clean.tdf",
         {"--tweak", "Scale=2"},
         "--tweak: " + kData +
             "tools/check/clean.tdf has no tweak 'Scale'; the texture has no tweaks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ScratchDirectory scratch;
        std::vector<std::string> argv{
            c.texture, "--res", "8", "8", "-q", "-o", scratch.File("x.png")};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const ProcessResult run = RunProgram(QUINTREL_RENDER, argv);
        EXPECT_EQ(run.exitCode, 2);
        // Nothing of the shader's set-up, which would warn of an unknown name.
        EXPECT_EQ(run.err, "quintrel-render: " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(scratch.File("x.png")));
    }
}

// Overrides of every kind the shader overrides, each by its own option,
// render; and they do change the picture.
TEST(RenderTweakOverrides, OverridesOfTheRightKindRender) {
    ScratchDirectory scratch;
    const auto render = [&](const std::string& file, std::vector<std::string> options) {
        std::vector<std::string> argv{kKinds, "--res", "16", "16", "-q", "-o", scratch.File(file)};
        argv.insert(argv.end(), options.begin(), options.end());
        const ProcessResult run = RunProgram(QUINTREL_RENDER, argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The shader's one line for a ramped tweak, nothing of ours.
        EXPECT_EQ(run.err, options.empty() ? "" : "info: ..... dynamic evaluation\n");
        return host_test::ReadImage(scratch.File(file));
    };
    const host_test::DecodedImage plain = render("plain.png", {});
    const host_test::DecodedImage tweaked =
        render("tweaked.png", {"--tweak-color", "Ink=1,0,0", "--tweak", "Frequency=7", "--tweak",
                               "Axis=1", "--ramp-tweak", "Width"});
    ASSERT_TRUE(plain.valid && tweaked.valid);
    EXPECT_NE(plain.rgba, tweaked.rgba);
}

// The shader reports a colour override with a type line like the texture's
// kind line; a shaded texture with one stays shaded for its outputs.
TEST(RenderTweakOverrides, AColourOverrideKeepsTheTexturesKind) {
    ScratchDirectory scratch;
    const ProcessResult run =
        RunProgram(QUINTREL_RENDER, {kSurface, "--res", "8", "8", "-q", "--aov", "Glossiness",
                                     "--tweak-color", "Tint=0,1,0", "-o", scratch.File("x.exr")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

}  // namespace
