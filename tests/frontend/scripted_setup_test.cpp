// Set-up of loaded textures on the scripted engine: progress lines, kinds and
// conversion, the shaded source and alpha checks, the listing and the tweak
// overrides.

#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/component_directories.h"
#include "frontend/shader_instance.h"
#include "tests/frontend/scripted_fixture.h"

namespace {

using test_renderer::I;
using test_renderer::Line;
using test_renderer::W;

// The front end's separators are compared as whole lines, so their length of 36 counts. The error
// callback ends its messages with a shorter row of dashes, which is why that test spells it out.
const std::string kSep(36, '-');
const std::string kClosing(36, '*');

using Lines = std::vector<Line>;

Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

using ScriptedSetUpTest = ScriptedTest;

// An expected listing kept as a file in tests/data/frontend: one line per
// printed line, "info: " or "warning: " and the text.
Lines ReadListing(const std::string& name) {
    std::ifstream file(std::string(QUINTREL_TEST_DATA_DIR) + "/frontend/" + name);
    // A missing file is a non-fatal failure and yields an empty list, so the caller still goes on
    // to compare and reports the verbosity it was at.
    EXPECT_TRUE(file.is_open()) << name;
    Lines lines;
    std::string line;
    while (std::getline(file, line)) {
        // The prefix picks the severity and is cut off: 6 and 9 are the lengths of "info: " and
        // "warning: ". A listing line "info: Components already loaded." becomes I("Components
        // already loaded.").
        if (line.rfind("info: ", 0) == 0) {
            lines.push_back(I(line.substr(6)));
        } else if (line.rfind("warning: ", 0) == 0) {
            lines.push_back(W(line.substr(9)));
        } else {
            // Any other line, a blank one included, fails the test instead of being skipped, so a
            // damaged listing cannot pass as a shorter one.
            ADD_FAILURE() << name << ": " << line;
        }
    }
    return lines;
}

// Verbosity may change what is printed but not what is done: the lines come from one listing per
// level, while the engine calls have to be the same four at all five levels.
TEST_F(ScriptedSetUpTest, LoadedColorTextureAtEveryVerbosity) {
    for (int32_t verbose = 0; verbose <= 4; ++verbose) {
        SCOPED_TRACE("verbose " + std::to_string(verbose));
        // Operations and the callback pile up in the record, so each pass has to start from an
        // empty one for the exact comparison below to hold.
        scripted_engine::Reset();
        parameters()->verbose = verbose;
        const Lines lines = SetUpInstance();
        const Lines expected =
            ReadListing("scripted_setup_verbose" + std::to_string(verbose) + ".txt");
        // Level 0 prints nothing for a texture that loads, so its listing has to be empty and the
        // other four must not be. Without this check an empty listing could match a front end that
        // had gone silent.
        ASSERT_EQ(expected.empty(), verbose == 0) << "listing file";
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(calls().operations,
                  (std::vector<std::string>{"KVE_LoadComponents(C:/KVE/components/windows/)",
                                            "KVE_RebuildCatalogue()", "KVE_CreateInstance(2, 2)",
                                            "Load(scripted.tdf)"}));
        // The front end hands the engine its error callback at level 4 alone; at the lower levels
        // the recorded pointer stays null.
        EXPECT_EQ(calls().callback != nullptr, verbose == 4);
        ASSERT_NE(record(), nullptr);
        EXPECT_EQ(record()->kind, KVE_COLOR);
    }
}

// Covers failures at each stage of set-up. A failed initialization does not stop it: the
// components are still checked and an instance is still asked for, so one run can print several
// warnings.
TEST_F(ScriptedSetUpTest, EngineFailuresAndLoadedComponents) {
    parameters()->verbose = 1;
    script().componentsLoaded = true;
    script().initializeResult = false;
    script().createInstance = false;
    EXPECT_EQ(SetUpInstance(),
              (Lines{W(kSep), W("KVEngine failed to be initialized"), W(kSep), I(kSep),
                     I("Components already loaded."), W(kSep),
                     W("KVEinstance failed to be created !!"), W(kSep), I(kClosing)}));
    // Components that are already loaded are neither loaded again nor followed by a catalogue
    // rebuild, which leaves one operation. This has to be checked before the second SetUpInstance,
    // which would append another.
    EXPECT_EQ(calls().operations, std::vector<std::string>{"KVE_CreateInstance(2, 2)"});
    // A record exists even when the engine gave no instance; its null instance and KVE_NONE mark
    // it as having nothing to sample.
    EXPECT_EQ(record()->instance, nullptr);
    EXPECT_EQ(record()->kind, KVE_NONE);
    // The same failures at level 0: the informational lines and the closing asterisks go, the
    // warnings stay.
    parameters()->verbose = 0;
    EXPECT_EQ(SetUpInstance(), (Lines{W(kSep), W("KVEngine failed to be initialized"), W(kSep),
                                      W(kSep), W("KVEinstance failed to be created !!"), W(kSep)}));

    // The second half needs the default script back, above all componentsLoaded false, so that the
    // components path is tried and can fail. Creation now succeeds and the load is what fails.
    scripted_engine::Reset();
    parameters()->verbose = 0;
    script().loadComponentsResult = false;
    script().loadResult = false;
    EXPECT_EQ(SetUpInstance(),
              (Lines{W(kSep), W("KVE failed to load libraries"),
                     W("KVE components path failed:: C:/KVE/components/windows/"), W(kSep), W(kSep),
                     W("KVEtexture failed to be loaded !!"), W(kSep)}));
    // The script's kind is still KVE_COLOR here, so KVE_NONE shows that the record does not take
    // over the engine's kind after a failed load.
    EXPECT_EQ(record()->kind, KVE_NONE);
}

// QUINTREL_COMPONENTS names more directories, loaded in its order after the
// fixed one (whose components therefore win) and before the catalogue is
// built; each that loads nothing is warned about as the fixed one is.
TEST_F(ScriptedSetUpTest, ComponentsPathIsLoadedAfterTheFixedDirectory) {
    struct EnvironmentSetting {
        // The doubled colon and the trailing one make empty entries. The operations expected below
        // name just /plug/a and /plug/b, so empty entries must be skipped and not passed on as
        // directories.
        EnvironmentSetting() { setenv(kComponentsPathVariable, "/plug/a::/plug/b:", 1); }
        // Unsetting in the destructor also covers the early return of a failed ASSERT; a variable
        // left behind would add directories to the tests that run later in this process.
        ~EnvironmentSetting() { unsetenv(kComponentsPathVariable); }
    } setting;
    // Two of the three directories fail and /plug/b succeeds. Each failure gets a warning block of
    // its own, and the message that components are loaded still follows.
    script().emptyDirectories = {"C:/KVE/components/windows/", "/plug/a"};
    parameters()->verbose = 3;
    const Lines lines = SetUpInstance();
    const Lines failures = {W(kSep),
                            W("KVE failed to load libraries"),
                            W("KVE components path failed:: C:/KVE/components/windows/"),
                            W(kSep),
                            W(kSep),
                            W("KVE failed to load libraries"),
                            W("KVE components path failed:: /plug/a"),
                            W(kSep),
                            I(kSep),
                            I("KVEcomponents loaded"),
                            I(kSep)};
    // Guards the iterator arithmetic below, which would run past the end of a shorter list. The
    // four lines before the failures are not compared in this test.
    ASSERT_GE(lines.size(), 4 + failures.size());
    EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 4 + failures.size()), failures);
    // The order is the point: the fixed directory, then the variable's entries from left to right,
    // then a single rebuild once everything is loaded, and the instance after that.
    EXPECT_EQ(calls().operations,
              (std::vector<std::string>{"KVE_LoadComponents(C:/KVE/components/windows/)",
                                        "KVE_LoadComponents(/plug/a)",
                                        "KVE_LoadComponents(/plug/b)", "KVE_RebuildCatalogue()",
                                        "KVE_CreateInstance(2, 2)", "Load(scripted.tdf)"}));
}

TEST_F(ScriptedSetUpTest, KindsAndConversion) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t convertTo;
        bool convertResult;
        Lines expected;
        int32_t recordKind;
        // Tells whether ConvertTo was called, not whether it worked: the refused case has true
        // here and keeps KVE_COLOR as its recordKind.
        bool converted;
    };
    // In the "converted" row ConvertTo(3) changes the scripted kind, and the record has to follow
    // to KVE_BUMP. For "same kind" and "shaded" the front end decides by itself and never calls
    // the engine, while the unknown kind 7 is passed on and refused there.
    const Case cases[] = {
        {"keep", KVE_PERCENT, 0, true, {I("..... type:: Percent")}, KVE_PERCENT, false},
        {"same kind",
         KVE_PERCENT,
         2,
         true,
         {I("..... type:: Percent"), I(kSep), I("KVEtype convert same as original !!"), I(kSep)},
         KVE_PERCENT,
         false},
        {"shaded",
         KVE_SHADED,
         1,
         true,
         {I("..... type:: Shaded"), I("... source:: Color"), I(".... alpha:: none"), I(kSep),
          I("KVEshade type cannot be converted !!"), I(kSep)},
         KVE_SHADED,
         false},
        {"converted",
         KVE_COLOR,
         3,
         true,
         {I("..... type:: Color"), I("...convert:: Bump")},
         KVE_BUMP,
         true},
        {"refused",
         KVE_COLOR,
         2,
         false,
         {I("..... type:: Color"), W(kSep), W("KVEtype failed be converted !!"), W(kSep)},
         KVE_COLOR,
         true},
        // The engine decides, and reports why at verbosity 4.
        {"no such kind",
         KVE_COLOR,
         7,
         false,
         {I("..... type:: Color"), W(kSep), W("KVEtype failed be converted !!"), W(kSep)},
         KVE_COLOR,
         true},
        {"nothing loaded", KVE_NONE, 0, true, {I("KVEtexture not loaded")}, KVE_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_engine::Reset();
        script().kind = c.kind;
        // Attribute 0 is the colour. With it linked, the shaded row, whose source is left at
        // Color, prints its source line instead of a warning.
        script().linked = {0};
        script().convertResult = c.convertResult;
        parameters()->verbose = 2;
        parameters()->convertTo = c.convertTo;
        EXPECT_EQ(LinesAfterLoad(), c.expected);
        EXPECT_EQ(record()->kind, c.recordKind);
        const bool converted =
            std::find(calls().operations.begin(), calls().operations.end(),
                      "ConvertTo(" + std::to_string(c.convertTo) + ")") != calls().operations.end();
        EXPECT_EQ(converted, c.converted);
    }
}

// A loaded texture prints nothing at level 0, so this one informational line is the exception that
// still tells the user why nothing will be drawn from the file.
TEST_F(ScriptedSetUpTest, NotLoadedLineShowsAtVerbosityZero) {
    script().kind = KVE_NONE;
    parameters()->verbose = 0;
    EXPECT_EQ(SetUpInstance(), Lines{I("KVEtexture not loaded")});
}

TEST_F(ScriptedSetUpTest, ShadedSourceAndAlphaChecks) {
    struct Case {
        int32_t source;
        int32_t alpha;
        // The attribute numbers the root shader has linked. They are a different numbering from
        // source and alpha: alpha 10 needs attribute 22 and alpha 14 needs attribute 20.
        std::set<int32_t> linked;
        Lines expected;
    };
    // Source 2 stands for two attributes, 0 and 21, each checked and reported by itself, with the
    // wording "KVEsource failed". A single choice such as source 5 says "KVEsourcing failed.."
    // instead. The last two rows go outside the ranges at both ends: alpha 14 is still accepted
    // and 15 is not, and an alpha of 0 means none and needs no link.
    const Case cases[] = {
        {2, 0, {0, 21}, {I("... source:: Color"), I("... source:: Bump"), I(".... alpha:: none")}},
        {2,
         0,
         {},
         {W(kSep), W("KVEsource failed:: Color"), W(kSep), W(kSep), W("KVEsource failed:: Bump"),
          W(kSep), I(".... alpha:: none")}},
        {3, 10, {3, 22}, {I("... source:: Diffuse level"), I(".... alpha:: Alpha")}},
        {1, 14, {21, 20}, {I("... source:: Bump"), I(".... alpha:: CC smoothness")}},
        {5,
         12,
         {0},
         {W(kSep), W("KVEsourcing failed.. Glossiness"), W(kSep), W(kSep),
          W("KVEsourcing alpha failed.. CC glossiness"), W(kSep)}},
        {12,
         -1,
         {0},
         {W(kSep), W("KVEsource out of range:: 12"), W(kSep), W(kSep),
          W("KVEalpha out of range:: -1"), W(kSep)}},
        {-4,
         15,
         {0},
         {W(kSep), W("KVEsource out of range:: -4"), W(kSep), W(kSep),
          W("KVEalpha out of range:: 15"), W(kSep)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.source) + " alpha " + std::to_string(c.alpha));
        scripted_engine::Reset();
        script().kind = KVE_SHADED;
        script().linked = c.linked;
        parameters()->verbose = 4;
        parameters()->source = c.source;
        parameters()->alpha = c.alpha;
        EXPECT_EQ(LinesAfterLoad(), Concat({{I("..... type:: Shaded")}, c.expected}));
    }
    // Below verbosity 2 the choices are not checked.
    parameters()->verbose = 1;
    // The script and parameters are still those of the last row, source -4 and alpha 15. Both are
    // out of range, yet no line is expected, so the silence comes from the verbosity and not from
    // valid choices.
    EXPECT_EQ(LinesAfterLoad(), Lines{});
}

// Auto becomes Color+Bump when a shader of the texture links its bump and
// Color otherwise, reported as if it had been given (without a warning for
// the root's own bump) and kept for the samples.
TEST_F(ScriptedSetUpTest, AutoSourceFollowsTheBumpLink) {
    struct Case {
        const char* what;
        std::set<int32_t> linked;
        // Answers for the whole texture, nested shaders included, whereas linked covers the root
        // alone. The two can disagree, as in the second row.
        bool bumpLinked;
        int32_t source;
        Lines expected;
    };
    // The second row is the delicate one: the bump is linked in a nested shader, so auto becomes
    // 2, but attribute 21 is missing at the root. An explicit source 2 would warn about that; here
    // the Bump line is simply left out.
    const Case cases[] = {
        {"the root's bump linked",
         {0, 21},
         true,
         2,
         {I("... source:: Color"), I("... source:: Bump"), I(".... alpha:: none")}},
        {"a nested shader's bump linked",
         {0},
         true,
         2,
         {I("... source:: Color"), I(".... alpha:: none")}},
        {"no bump linked", {0, 3}, false, 0, {I("... source:: Color"), I(".... alpha:: none")}},
        {"nothing linked",
         {},
         false,
         0,
         {W(kSep), W("KVEsourcing failed.. Color"), W(kSep), I(".... alpha:: none")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_engine::Reset();
        script().kind = KVE_SHADED;
        script().linked = c.linked;
        script().bumpLinked = c.bumpLinked;
        parameters()->verbose = 2;
        parameters()->source = QUINTRELMR_SOURCE_AUTO;
        parameters()->alpha = 0;
        EXPECT_EQ(LinesAfterLoad(), Concat({{I("..... type:: Shaded")}, c.expected}));
        // The record holds the resolved number, 0 or 2, never QUINTRELMR_SOURCE_AUTO, so sampling
        // does not have to decide again.
        EXPECT_EQ(record()->source, c.source);
    }
}

TEST_F(ScriptedSetUpTest, ListingAtVerbosityThree) {
    script().kind = KVE_SHADED;
    // Six attributes are linked but just 0, 3 and 21 get a subtree line; 1, 8 and 12 are there to
    // show that some attributes are left out of the listing.
    script().linked = {0, 1, 3, 8, 12, 21};
    script().hasTimeComponent = true;
    script().animStart = 0.0f;
    script().animEnd = 1.0f;
    script().scale = 2.5f;
    // One tweak for each type, with the value in the field its type reads: float, integer or
    // colour. Boolean and String list their name without type or value, and KVE_TWEAK_NONE gives
    // the UNKNOWN line.
    script().tweaks = {
        {"Size", KVE_TWEAK_FLOAT, 0.5f, 0, {}},
        {"Count", KVE_TWEAK_INTEGER, 0.0f, 3, {}},
        {"Flag", KVE_TWEAK_BOOLEAN, 0.0f, 0, {}},
        {"Label", KVE_TWEAK_STRING, 0.0f, 0, {}},
        {"Tint", KVE_TWEAK_COLOR, 0.0f, 0, {1.0f, 0.5f, 0.25f}},
        {"Level", KVE_TWEAK_PERCENT, 0.25f, 0, {}},
        {"Height", KVE_TWEAK_BUMP, -1.0f, 0, {}},
        {"Map", KVE_TWEAK_MAPPING, 0.0f, 2, {}},
        {"Quality", KVE_TWEAK_SAMPLING, 0.0f, 4, {}},
        {"Odd", KVE_TWEAK_NONE, 0.0f, 0, {}},
    };
    parameters()->verbose = 3;
    const Lines expected = {
        I("..... type:: Shaded"),
        I("... source:: Color"),
        I(".... alpha:: none"),
        I("..... anim:: yes"),
        I(".... scale:: 2.500000"),
        I("..... desc:: a scripted texture"),
        I(kSep),
        I(kSep),
        I("KVEsubtree :: Color"),
        I(kSep),
        I("KVEsubtree :: Diffuse level"),
        I(kSep),
        I("KVEsubtree :: Bump"),
        I(kSep),
        I(kSep),
        I("KVEtweak n:: 10"),
        I(kSep),
        I("KVEtweak name:: Size"),
        I("..... type:: Float"),
        I("..... file value:: 0.500000"),
        I(kSep),
        I("KVEtweak name:: Count"),
        I("..... type:: Integer"),
        I("..... file value:: 3"),
        I(kSep),
        I("KVEtweak name:: Flag"),
        I(kSep),
        I("KVEtweak name:: Label"),
        I(kSep),
        I("KVEtweak name:: Tint"),
        I("..... type:: Color"),
        I("..... file value:: 1.000000, 0.500000, 0.250000"),
        I(kSep),
        I("KVEtweak name:: Level"),
        I("..... type:: Percent"),
        I("..... file value:: 0.250000"),
        I(kSep),
        I("KVEtweak name:: Height"),
        I("..... type:: Bump"),
        I("..... file value:: -1.000000"),
        I(kSep),
        I("KVEtweak name:: Map"),
        I("..... type:: Mapping"),
        I("..... file value:: 2"),
        I(kSep),
        I("KVEtweak name:: Quality"),
        I("..... type:: Sampling"),
        I("..... file value:: 4"),
        I(kSep),
        I("KVEtweak name:: Odd"),
        I("KVEtweak UNKNOWN"),
        I(kSep),
    };
    EXPECT_EQ(LinesAfterLoad(), expected);

    // Animation needs the time component and a non-empty frame range.
    struct AnimCase {
        bool time;
        float start;
        float end;
        const char* shown;
    };
    // Equal ends make an empty range, so 1 to 1 and 0 to 0 say no and 1 to 5 says yes. The last
    // case has a long range but no time component, which is enough for no.
    for (const AnimCase& a :
         {AnimCase{true, 1.0f, 1.0f, "no"}, AnimCase{true, 1.0f, 5.0f, "yes"},
          AnimCase{true, 0.0f, 0.0f, "no"}, AnimCase{false, 0.0f, 9.0f, "no"}}) {
        SCOPED_TRACE(std::to_string(a.start) + " to " + std::to_string(a.end));
        script().hasTimeComponent = a.time;
        script().animStart = a.start;
        script().animEnd = a.end;
        const Lines lines = LinesAfterLoad();
        // The animation line is the fourth, after type, source and alpha. The check keeps lines[3]
        // from reading outside a shorter list.
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[3], I(std::string("..... anim:: ") + a.shown));
    }

    // With every attribute linked, only the seven unlisted ones stay out.
    for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
        script().linked.insert(attribute);
    }
    std::vector<std::string> subtrees;
    for (const Line& line : LinesAfterLoad()) {
        if (line.text.rfind("KVEsubtree :: ", 0) == 0) {
            // 14 is the length of "KVEsubtree :: ", leaving the bare attribute name. The
            // comparison that follows also fixes the order, with Bump and Alpha last.
            subtrees.push_back(line.text.substr(14));
        }
    }
    EXPECT_EQ(subtrees,
              (std::vector<std::string>{"Color", "Diffuse level", "Luminosity", "Specular level",
                                        "Glossiness", "Metal level", "Anisotropy", "Reflectivity",
                                        "Environment", "Transparency", "CC level", "CC glossiness",
                                        "CC thickness", "CC smoothness", "Bump", "Alpha"}));
}

TEST_F(ScriptedSetUpTest, ScaleSetsInverseDiagonal) {
    // Powers of two have exact reciprocals, 0.5, 0.25 and 2, so the matrix can be compared without
    // a tolerance. The last diagonal element stays 1 because the scale does not touch it.
    parameters()->scale = {2.0f, 4.0f, 0.5f};
    SetUpInstance();
    const std::array<float, 16> expected = {0.5f, 0, 0,    0, 0, 0.25f, 0, 0,
                                            0,    0, 2.0f, 0, 0, 0,     0, 1};
    EXPECT_EQ(calls().transform, expected);
}

TEST_F(ScriptedSetUpTest, TearDownClearsAndDestroys) {
    parameters()->verbose = 2;
    SetUpInstance();
    // Drops the lines of set-up so that the comparison sees what tear-down alone prints.
    renderer().ClearLines();
    quintrelMR_exit(call().state(), parameters());
    EXPECT_EQ(renderer().Lines(), Lines{I("KVEinstance destroyed")});
    EXPECT_EQ(calls().operations.back(), "KVE_DestroyInstance()");
    // Clear has to come directly before the destruction, while the handle is still valid. The user
    // pointer must be null afterwards and the record's memory handed back to the renderer.
    EXPECT_EQ(calls().operations[calls().operations.size() - 2], "Clear()");
    EXPECT_EQ(call().user(), nullptr);
    EXPECT_TRUE(renderer().Allocations().back().released);
}

TEST_F(ScriptedSetUpTest, ErrorCallbackPrintsFourWarnings) {
    // Calls the callback directly, as the engine would. The "%s" in the message must come out
    // unchanged, so the text may not be used as a format string; the second call shows that null
    // texts print as empty ones.
    frontend::ReportEngineMessage(nullptr, 2, "KVE_Instance::Load()", "Unable to open file: x%s");
    frontend::ReportEngineMessage(nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(renderer().Lines(),
              (Lines{W("KVEsource   :: KVE_Instance::Load()"), W("KVEseverity :: 2"),
                     W("KVEmessage  :: Unable to open file: x%s"), W("-----------------------"),
                     W("KVEsource   :: "), W("KVEseverity :: 1"), W("KVEmessage  :: "),
                     W("-----------------------")}));
}

class OverrideTest : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        // The position in this list is the index the recorded sets refer to: Size 0, Count 1, Tint
        // 2, Level 3, Map 4, Flag 5, Odd 6. Tests that compare sets depend on this order.
        script().tweaks = {
            {"Size", KVE_TWEAK_FLOAT, 0.5f, 0, {}},  {"Count", KVE_TWEAK_INTEGER, 0.0f, 3, {}},
            {"Tint", KVE_TWEAK_COLOR, 0.0f, 0, {}},  {"Level", KVE_TWEAK_PERCENT, 0.0f, 0, {}},
            {"Map", KVE_TWEAK_MAPPING, 0.0f, 0, {}}, {"Flag", KVE_TWEAK_BOOLEAN, 0.0f, 0, {}},
            {"Odd", KVE_TWEAK_NONE, 0.0f, 0, {}},
        };
    }
    // The slot is the place in the parameter block and need not equal the tweak's index, since the
    // name makes the connection. The value is left to the caller.
    void Enable(int slot, const char* name) {
        parameters()->tweakEnable[slot] = 1;
        parameters()->tweakName[slot] = renderer().AddText(name);
    }
};

// A parameter that is not a finite number sets nothing and names the tweak;
// the finite ones beside it are still set.
TEST_F(OverrideTest, ANonFiniteParameterSetsNoTweak) {
    const float inf = std::numeric_limits<float>::infinity();
    Enable(0, "Size");
    parameters()->tweakValue[0] = std::numeric_limits<float>::quiet_NaN();
    Enable(1, "Tint");
    // One bad component refuses the whole colour, although the red and blue beside it are finite.
    parameters()->tweakColor[1] = {1.0f, -inf, 0.25f, 0.0f};
    Enable(2, "Count");
    parameters()->tweakValue[2] = inf;
    Enable(3, "Level");
    parameters()->tweakValue[3] = 0.5f;
    parameters()->verbose = 0;
    Lines expected;
    for (const char* name : {"Size", "Tint", "Count"}) {
        expected.push_back(W(kSep));
        expected.push_back(
            W(std::string("KVEtweak failed:: ") + name + ": the value is not a finite number"));
        expected.push_back(W(kSep));
    }
    EXPECT_EQ(SetUpInstance(), expected);
    // Level is the one override left, at index 3, which shows that a refusal does not end the loop
    // over the slots.
    const std::vector<std::pair<int32_t, uint32_t>> sets = {{3, std::bit_cast<uint32_t>(0.5f)}};
    EXPECT_EQ(calls().sets, sets);
    EXPECT_TRUE(calls().colorSets.empty());
}

TEST_F(OverrideTest, StaticOverridesAtVerbosityTwoAndThree) {
    Enable(0, "Size");
    parameters()->tweakValue[0] = 0.75f;
    Enable(1, "Tint");
    parameters()->tweakColor[1] = {1.0f, 0.5f, 0.25f, 0.0f};
    Enable(2, "Count");
    parameters()->tweakValue[2] = 2.9f;
    Enable(3, "Nope");
    Enable(4, "Flag");
    Enable(5, "Odd");
    Enable(6, "Map");
    parameters()->tweakValue[6] = -2.9f;

    parameters()->verbose = 2;
    const Lines atTwo = LinesAfterLoad();
    // The unknown name "Nope" gets its three warning lines in place of the opening separator and
    // name, but the closing separator is still printed, hence the two in a row before Flag.
    EXPECT_EQ(atTwo, (Lines{I("..... type:: Color"),
                            I(kSep),
                            I("KVEtweak enabled:::Size"),
                            I("..... type:: Float"),
                            I(kSep),
                            I(kSep),
                            I("KVEtweak enabled:::Tint"),
                            I("..... type:: Color"),
                            I(kSep),
                            I(kSep),
                            I("KVEtweak enabled:::Count"),
                            I("..... type:: Integer"),
                            I(kSep),
                            W(kSep),
                            W("KVEtweak failed:: Nope"),
                            W(kSep),
                            I(kSep),
                            I(kSep),
                            I("KVEtweak enabled:::Flag"),
                            I(kSep),
                            I(kSep),
                            I("KVEtweak enabled:::Odd"),
                            I("KVEtweak UNKNOWN"),
                            I(kSep),
                            I(kSep),
                            I("KVEtweak enabled:::Map"),
                            I("..... type:: Mapping"),
                            I(kSep)}));
    // The sets come in slot order with the tweak's index, so Count in slot 2 appears as index 1.
    // 2.9 and -2.9 are cut towards zero to 2 and -2. Flag and Odd are found but set nothing.
    const std::vector<std::pair<int32_t, uint32_t>> sets = {
        {0, std::bit_cast<uint32_t>(0.75f)}, {1, 2u}, {4, static_cast<uint32_t>(-2)}};
    EXPECT_EQ(calls().sets, sets);
    ASSERT_EQ(calls().colorSets.size(), 1u);
    EXPECT_EQ(calls().colorSets[0].first, 2);
    EXPECT_EQ(calls().colorSets[0].second, (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(record()->dynamicCount.load(), 0);

    parameters()->verbose = 3;
    const Lines atThree = LinesAfterLoad();
    // The values are printed as they are set, after truncation: 2 and not 2.9 for Count.
    const Lines expectedValues = {I(".....  new value:: 0.750000"),
                                  I(".....  new value:: 1.000000, 0.500000, 0.250000"),
                                  I(".....  new value:: 2"), I(".....  new value:: -2")};
    Lines values;
    std::copy_if(atThree.begin(), atThree.end(), std::back_inserter(values),
                 [](const Line& line) { return line.text.rfind(".....  new value", 0) == 0; });
    EXPECT_EQ(values, expectedValues);

    parameters()->verbose = 0;
    // The UNKNOWN line for Odd is informational but shows even at level 0, together with the
    // warning for the missing name.
    EXPECT_EQ(SetUpInstance(),
              (Lines{W(kSep), W("KVEtweak failed:: Nope"), W(kSep), I("KVEtweak UNKNOWN")}));
    parameters()->verbose = 1;
    EXPECT_EQ(LinesAfterLoad(),
              (Lines{W(kSep), W("KVEtweak failed:: Nope"), W(kSep), I("KVEtweak UNKNOWN")}));

    // Verbosity 4 shows what 2 shows (the texture's kind first) except the
    // type lines of the overrides.
    parameters()->verbose = 4;
    // The texture's own kind line starts with the same "..... type:: " that the filter removes, so
    // it is taken over first and the copy begins at the second line.
    Lines atFour = {atTwo.front()};
    std::copy_if(atTwo.begin() + 1, atTwo.end(), std::back_inserter(atFour),
                 [](const Line& line) { return line.text.rfind("..... type:: ", 0) != 0; });
    EXPECT_EQ(LinesAfterLoad(), atFour);
}

TEST_F(OverrideTest, OnlyTheFirstSlotsOfASmallTextureAreUsed) {
    // With three tweaks left, only slots 0 to 2 are looked at, although twelve are enabled and all
    // name a tweak that exists. The last set therefore carries slot 2's value, 2.0.
    script().tweaks.resize(3);  // Size, Count, Tint
    for (int slot = 0; slot < 12; ++slot) {
        Enable(slot, "Size");
        parameters()->tweakValue[slot] = static_cast<float>(slot);
    }
    parameters()->verbose = 0;
    SetUpInstance();
    ASSERT_EQ(calls().sets.size(), 3u);
    EXPECT_EQ(calls().sets[2].second, std::bit_cast<uint32_t>(2.0f));
}

TEST_F(OverrideTest, IntegerTruncationNeverOverflows) {
    // NaN is refused before truncation (ANonFiniteParameterSetsNoTweak).
    const std::pair<float, int32_t> cases[] = {
        {2.9f, 2}, {-2.9f, -2}, {0.0f, 0}, {3e9f, INT_MAX}, {-3e9f, INT_MIN}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        // Clears the record alone. A full Reset would also drop the tweaks made in SetUp, and
        // "Count" would no longer be found.
        scripted_engine::GetCalls() = {};
        Enable(0, "Count");
        parameters()->tweakValue[0] = value;
        SetUpInstance();
        ASSERT_EQ(calls().sets.size(), 1u);
        // Sets are stored unsigned, so -2 sits there as 4294967294; casting back recovers the
        // sign.
        EXPECT_EQ(static_cast<int32_t>(calls().sets[0].second), expected);
    }
}

TEST_F(OverrideTest, ConnectedOverridesAreRecordedForSamples) {
    Enable(0, "Size");
    const float connectedValue = 0.25f;
    // The value comes through the connection, while the parameter field itself is left alone. The
    // connected variables have to outlive the set-up that reads them.
    call().Connect(&parameters()->tweakValue[0], &connectedValue);
    Enable(1, "Count");
    const float connectedCount = 5.7f;
    call().Connect(&parameters()->tweakValue[1], &connectedCount);
    Enable(2, "Tint");
    const miColor connectedTint{0.1f, 0.2f, 0.3f, 1.0f};
    call().Connect(&parameters()->tweakColor[2], &connectedTint);
    Enable(3, "Level");  // not connected
    parameters()->tweakValue[3] = 0.5f;
    parameters()->verbose = 0;
    // Three overrides are connected but two lines are expected, one fewer than the entries the
    // record keeps.
    EXPECT_EQ(SetUpInstance(),
              (Lines{I("..... dynamic evaluation"), I("..... dynamic evaluation")}));
    // Only the Integer override is set at once, from its connected value.
    EXPECT_EQ(calls().sets, (std::vector<std::pair<int32_t, uint32_t>>{
                                {1, 5u}, {3, std::bit_cast<uint32_t>(0.5f)}}));
    EXPECT_TRUE(calls().colorSets.empty());
    // Level is not connected and so is missing from the dynamic entries. The loop reads just the
    // first three, which is why the count is asserted before it.
    ASSERT_EQ(record()->dynamicCount.load(), 3);
    const int32_t indices[] = {0, 1, 2};
    const int32_t types[] = {KVE_TWEAK_FLOAT, KVE_TWEAK_INTEGER, KVE_TWEAK_COLOR};
    const int32_t slots[] = {0, 1, 2};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(record()->dynamicIndices[k], indices[k]);
        EXPECT_EQ(record()->dynamicTypes[k], types[k]);
        EXPECT_EQ(record()->dynamicSlots[k], slots[k]);
    }
}

}  // namespace
