// Instance set-up and tear-down through the exported entry points, with the
// exact lines the renderer is shown.

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/instance_record.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using test_renderer::I;
using test_renderer::Line;
using test_renderer::ShaderCall;
using test_renderer::W;

// Calls the exported init, sample and exit functions as the renderer would, with texture files
// that cannot be opened, and compares the printed lines and the record behind the user pointer.
// Init creates that record and exit releases it, so each test runs them in this order. The tests
// also cover the calls made without parameters and a state that offers no user pointer.
const std::string kSeparator(36, '-');
const std::string kClosing(36, '*');
constexpr const char* kMissingFile = "/nonexistent/quintrel/missing.tdf";

// What set-up of a file that cannot be opened prints at this verbosity.
std::vector<Line> MissingFileLines(int32_t verbose) {
    std::vector<Line> lines;
    // Verbosity 0 keeps the warnings only. The information lines around them need at least 1.
    if (verbose != 0) {
        lines.insert(lines.end(), {I(kSeparator), I(kSeparator), I("KVEngine initialized")});
    }
    // The version appears at exactly 3, so verbosity 4 does not include everything that 3 prints.
    if (verbose == 3) {
        lines.push_back(I("..... version:: 253"));
    }
    lines.insert(lines.end(),
                 {W(kSeparator), W("KVE failed to load libraries"),
                  W("KVE components path failed:: C:/KVE/components/windows/"), W(kSeparator)});
    if (verbose != 0) {
        lines.insert(lines.end(), {I(kSeparator), I("KVEinstance created")});
    }
    // The engine reports its own message while Load is still running, so this block comes before
    // the shader's warning about the failed texture.
    if (verbose == 4) {
        lines.insert(lines.end(),
                     {W("KVEsource   :: KVE_Instance::Load()"), W("KVEseverity :: 2"),
                      W(std::string("KVEmessage  :: Unable to open file: ") + kMissingFile),
                      W("-----------------------")});
    }
    lines.insert(lines.end(),
                 {W(kSeparator), W("KVEtexture failed to be loaded !!"), W(kSeparator)});
    if (verbose != 0) {
        lines.push_back(I(kClosing));
    }
    return lines;
}

using SetUpTest = FrontendTest;

// Null parameters mean the call is for the shader as a whole: it sets the request flag and must
// neither print, allocate nor touch the user pointer.
TEST_F(SetUpTest, InitWithoutParametersOnlyAsksForInstanceCalls) {
    ShaderCall call;
    miBoolean instanceRequest = 0;
    EXPECT_EQ(quintrelMR_version(), 1);
    quintrelMR_init(call.state(), nullptr, &instanceRequest);
    EXPECT_EQ(instanceRequest, 1);
    EXPECT_EQ(call.user(), nullptr);
    EXPECT_TRUE(renderer().Lines().empty());
    EXPECT_TRUE(renderer().Allocations().empty());
}

TEST_F(SetUpTest, MissingFileAtEveryVerbosity) {
    for (int32_t verbose = 0; verbose <= 4; ++verbose) {
        SCOPED_TRACE("verbose " + std::to_string(verbose));
        // The callback is set without naming an instance, so one left by an earlier set-up at
        // verbosity 4 is removed before the lines are compared.
        KVE_SetErrorCallback(nullptr);
        renderer().Reset();
        ShaderCall call;
        SetFileName(call, kMissingFile);
        call.parameters()->verbose = verbose;
        // Enabled overrides are never reached without a texture.
        call.parameters()->tweakEnable[0] = 1;
        call.parameters()->tweakName[0] = renderer().AddText("Anything");
        quintrelMR_init(call.state(), call.parameters(), nullptr);
        EXPECT_EQ(renderer().Lines(), MissingFileLines(verbose));
        EXPECT_TRUE(renderer().BadFormats().empty());

        auto* record = static_cast<frontend::InstanceRecord*>(call.user());
        ASSERT_NE(record, nullptr);
        // A failed load keeps the instance, and KVE_NONE is what marks the texture as missing.
        // Exit therefore still has an instance to destroy.
        EXPECT_NE(record->instance, nullptr);
        EXPECT_EQ(record->kind, KVE_NONE);
        EXPECT_EQ(record->dynamicCount.load(), 0);

        renderer().ClearLines();
        quintrelMR_exit(call.state(), call.parameters());
        // The destruction is announced only from verbosity 2, unlike the creation, which shows
        // from 1.
        if (verbose > 1) {
            EXPECT_EQ(renderer().Lines(), std::vector<Line>{I("KVEinstance destroyed")});
        } else {
            EXPECT_TRUE(renderer().Lines().empty());
        }
        EXPECT_EQ(call.user(), nullptr);
    }
}

TEST_F(SetUpTest, RecordTakesParametersAndIsReleasedAtExit) {
    ShaderCall call;
    ParameterBlock* p = call.parameters();
    SetFileName(call, kMissingFile);
    p->source = 3;
    p->alpha = 10;
    p->bumpSize = 50.0f;
    p->useShadingPoint = 1;
    p->space = 2;
    p->frame = 12.5f;
    p->verbose = 0;
    // Connected parameters take the value the renderer computes for them.
    const miInteger connectedAlpha = 14;
    // The connected 14 must win over the 10 stored in the parameter block.
    call.Connect(&p->alpha, &connectedAlpha);
    const miTag connectedName = renderer().AddText("/nonexistent/quintrel/other.tdf");
    call.Connect(&p->fileName, &connectedName);

    quintrelMR_init(call.state(), p, nullptr);
    auto* record = static_cast<frontend::InstanceRecord*>(call.user());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->source, 3);
    EXPECT_EQ(record->alpha, 14);
    // The bump size is given in hundredths: 50 is kept as 0.5.
    EXPECT_FLOAT_EQ(record->bumpSampleSize, 0.5f);
    EXPECT_EQ(record->useShadingPoint, 1);
    EXPECT_EQ(record->space, 2);
    EXPECT_EQ(record->frame, 12.5f);
    EXPECT_EQ(record->verbosity, 0);
    // The name in the block is replaced by the connected one and must not be opened at all. The
    // connected text is accessed once and unpinned once, so no pin is left behind.
    EXPECT_EQ(renderer().Accesses(p->fileName), 0);
    EXPECT_EQ(renderer().Accesses(connectedName), 1);
    EXPECT_EQ(renderer().Unpins(connectedName), 1);

    // auto makes a copy here, so the list has to be fetched again after exit to see the released
    // flag change.
    auto allocations = renderer().Allocations();
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].file, "quintrelMR");
    EXPECT_EQ(allocations[0].size, static_cast<int32_t>(sizeof(frontend::InstanceRecord)));
    EXPECT_FALSE(allocations[0].released);

    quintrelMR_exit(call.state(), nullptr);  // the call for the shader as a whole
    // The call without parameters must leave this instance's record in place, since samples may
    // still need it.
    EXPECT_EQ(call.user(), record);
    quintrelMR_exit(call.state(), p);
    EXPECT_EQ(call.user(), nullptr);
    allocations = renderer().Allocations();
    EXPECT_TRUE(allocations[0].released);
    quintrelMR_exit(call.state(), p);  // nothing left to release
    EXPECT_EQ(renderer().Allocations().size(), 1u);
}

TEST_F(SetUpTest, VerbosityFourPassesEngineMessagesOnAsWarnings) {
    ShaderCall call;
    // An empty name reaches the engine and gives a message of its own, different from that of a
    // file that cannot be opened.
    SetFileName(call, "");
    call.parameters()->verbose = 4;
    quintrelMR_init(call.state(), call.parameters(), nullptr);
    const auto lines = renderer().Lines();
    const std::vector<Line> expected = {W("KVEsource   :: KVE_Instance::Load()"),
                                        W("KVEseverity :: 2"), W("KVEmessage  :: Empty filename"),
                                        W("-----------------------")};
    // Looks for the four lines as one unbroken run, and leaves the rest of the output to the other
    // tests.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()),
              lines.end());
    quintrelMR_exit(call.state(), call.parameters());
}

TEST_F(SetUpTest, WithoutUserPointerNothingIsSetUp) {
    ShaderCall call;
    // A copy, so that removing the shader does not change the state that the call object owns.
    miState state = *call.state();
    state.shader = nullptr;  // the test renderer has no slot to offer then
    SetFileName(call, kMissingFile);
    quintrelMR_init(&state, call.parameters(), nullptr);
    EXPECT_EQ(
        renderer().Lines(),
        (std::vector<Line>{W(kSeparator), W("KVEinstance has no user pointer !!"), W(kSeparator)}));
    // Set-up stops before allocating, because a record without a user pointer could not be found
    // again for sampling or release.
    EXPECT_TRUE(renderer().Allocations().empty());
    miColor result{0.5f, 0.0f, 0.5f, 0.0f};
    EXPECT_EQ(quintrelMR(&result, &state, call.parameters()), 1);
    EXPECT_EQ(result.g, 1.0f);
    // Exit has to cope with the missing pointer as well, and simply return.
    quintrelMR_exit(&state, call.parameters());
}

}  // namespace
