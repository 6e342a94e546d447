// quintrelMR_block against quintrelMR on real textures with the build's own
// components: for every source and a few alpha choices of a shaded texture
// whose bump is linked, and for its Color, Percent and Bump conversions,
// blocks of 1, 7, 64 and 65 samples write each result and each state's
// normal bit for bit as the single calls do; an instance with a connected
// tweak, read per sample, too.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kve_interface.h"
#include "frontend/instance_record.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using test_renderer::ShaderCall;

class SampleBlockTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        KVE_Initialize();
        ASSERT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
        KVE_RebuildCatalogue();
    }
};

// Shaded, with the second shader's Surface_Bump linked to a component.
const std::string kWood = std::string(QUINTREL_EXAMPLES_DIR) + "/wood.tdf";

// count states of the call's instance at points and normals of their own.
std::vector<miState> States(ShaderCall& call, int count) {
    std::vector<miState> states(static_cast<size_t>(count), *call.state());
    for (int i = 0; i < count; ++i) {
        const auto f = static_cast<float>(i);
        miState& s = states[static_cast<size_t>(i)];
        s.point = {-0.8f + 0.027f * f, 0.6f - 0.019f * f, 0.1f * static_cast<float>(i % 3)};
        s.normal = {0.1f * static_cast<float>(i % 5) - 0.2f, 0.3f, 0.9f};
        s.dir = {0.0f, -0.1f * static_cast<float>(i % 2), -1.0f};
    }
    return states;
}

bool Same(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// The block's results and states against single calls on copies of the states.
void ExpectBlockIsSingleCalls(ShaderCall& call, int count) {
    std::vector<miState> single = States(call, count);
    std::vector<miState> blocked = single;
    std::vector<miColor> expected(single.size(), miColor{0.5f, 0.5f, 0.5f, 0.5f});
    std::vector<miColor> got = expected;
    for (size_t i = 0; i < single.size(); ++i) {
        EXPECT_EQ(quintrelMR(&expected[i], &single[i], call.parameters()), 1);
    }
    std::vector<miState*> pointers;
    for (miState& state : blocked) {
        pointers.push_back(&state);
    }
    EXPECT_EQ(quintrelMR_block(got.data(), pointers.data(), count, call.parameters()), 1);
    for (size_t i = 0; i < single.size(); ++i) {
        EXPECT_TRUE(Same(&expected[i], &got[i], sizeof(miColor))) << "sample " << i;
        EXPECT_TRUE(Same(&single[i].normal, &blocked[i].normal, sizeof(miVector)))
            << "normal of sample " << i;
    }
}

void SetUpCall(ShaderCall& call, const std::string& file, int convertTo, int source, int alpha) {
    ParameterBlock* p = call.parameters();
    p->fileName = test_renderer::TestRenderer::Get().AddText(file);
    p->scale = {1.0f, 1.0f, 1.0f};
    p->useShadingPoint = 1;
    p->convertTo = convertTo;
    p->source = source;
    p->alpha = alpha;
    p->bumpScale = 0.75f;
    p->bumpSize = 2.0f;
    quintrelMR_init(call.state(), p, nullptr);
}

void ExpectEveryBlockSize(ShaderCall& call) {
    ASSERT_NE(call.user(), nullptr);
    for (int count : {1, 7, 64, 65}) {
        SCOPED_TRACE(count);
        ExpectBlockIsSingleCalls(call, count);
    }
    quintrelMR_exit(call.state(), call.parameters());
}

TEST_F(SampleBlockTest, EverySourceAndAlphaAnswersAsSingleSamples) {
    for (int source = 0; source <= 12; ++source) {
        for (int alpha : {0, 1, 9}) {
            SCOPED_TRACE("source " + std::to_string(source) + ", alpha " + std::to_string(alpha));
            ShaderCall call;
            SetUpCall(call, kWood, 0, source, alpha);
            ExpectEveryBlockSize(call);
        }
    }
}

TEST_F(SampleBlockTest, ConvertedKindsAnswerAsSingleSamples) {
    const std::string marble = std::string(QUINTREL_EXAMPLES_DIR) + "/marble.tdf";
    for (int convertTo : {0, 1, 2, 3}) {
        SCOPED_TRACE(convertTo);
        ShaderCall call;
        SetUpCall(call, marble, convertTo, 0, 0);
        ExpectEveryBlockSize(call);
    }
}

TEST_F(SampleBlockTest, ConnectedTweaksAreReadForEverySample) {
    ShaderCall call;
    ParameterBlock* p = call.parameters();
    SetFileName(call, std::string(QUINTREL_TEST_DATA_DIR) + "/engine/tweaked_shader.tdf");
    p->scale = {1.0f, 1.0f, 1.0f};
    p->useShadingPoint = 1;
    p->source = 0;
    p->alpha = 9;  // the environment's red: the tint
    p->tweakEnable[1] = 1;
    p->tweakName[1] = renderer().AddText("Tint");
    miColor tint{0.75f, 0.0f, 0.0f, 1.0f};
    call.Connect(&p->tweakColor[1], &tint);
    quintrelMR_init(call.state(), p, nullptr);
    auto* record = static_cast<frontend::InstanceRecord*>(call.user());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->dynamicCount.load(), 1);
    ExpectBlockIsSingleCalls(call, 7);
    std::vector<miState> states = States(call, 3);
    miState* pointers[] = {&states[0], &states[1], &states[2]};
    miColor results[3]{};
    quintrelMR_block(results, pointers, 3, p);
    EXPECT_FLOAT_EQ(results[2].a, 0.75f);
    quintrelMR_exit(call.state(), p);
}

TEST_F(SampleBlockTest, NoStatesOrNothingLoadedAnswersAsSingleSamples) {
    miColor untouched{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(quintrelMR_block(nullptr, nullptr, 3, nullptr), 1);
    EXPECT_EQ(quintrelMR_block(&untouched, nullptr, 1, nullptr), 1);
    EXPECT_EQ(untouched.r, 0.5f);
    ShaderCall call;  // never set up: nothing loaded
    ExpectBlockIsSingleCalls(call, 5);
}

}  // namespace
