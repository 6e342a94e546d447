// Per-sample evaluation of loaded textures on the scripted engine: the
// request, the attributes asked for by kind, source and alpha, the bumped
// normal and the dynamic overrides.

#include <string>
#include <vector>

#include "tests/frontend/scripted_fixture.h"

namespace {

using ScriptedSampleTest = ScriptedTest;

// Lists the attributes in the order they were evaluated, so comparisons check the order as well as
// the number of engine calls.
std::vector<int32_t> Attributes() {
    std::vector<int32_t> attributes;
    for (const auto& evaluation : scripted_engine::GetCalls().evaluations) {
        attributes.push_back(evaluation.request.attribute);
    }
    return attributes;
}

// Gives each input a value of its own and follows it into the single request a bump texture makes.
TEST_F(ScriptedSampleTest, RequestCarriesTheSample) {
    parameters()->useShadingPoint = 1;
    parameters()->frame = 42.0f;
    parameters()->bumpSize = 20.0f;
    parameters()->bumpScale = 3.0f;
    const float connectedBumpScale = 7.0f;
    // The connected 7 must win over the 3 stored in the parameter block.
    call().Connect(&parameters()->bumpScale, &connectedBumpScale);
    script().kind = KVE_BUMP;
    SetUpInstance();
    // Filled in after set-up, because point, normal and direction belong to the sample and are
    // read when it is taken.
    call().state()->point = {1.0f, 2.0f, 3.0f};
    call().state()->normal = {0.0f, 0.0f, 1.0f};
    call().state()->dir = {0.0f, -1.0f, 0.0f};

    miColor result{};
    EXPECT_EQ(quintrelMR(&result, call().state(), parameters()), 1);
    ASSERT_EQ(calls().evaluations.size(), 1u);
    const EvalRequest& request = calls().evaluations[0].request;
    EXPECT_EQ(request.point[0], 1.0f);
    EXPECT_EQ(request.point[2], 3.0f);
    EXPECT_EQ(request.normal[2], 1.0f);
    EXPECT_EQ(request.incident[1], -1.0f);
    EXPECT_EQ(request.frame, 42.0f);
    // The bump size arrives divided by 100: 20 becomes 0.2. The comparison allows for rounding, as
    // 0.2 has no exact float.
    EXPECT_FLOAT_EQ(request.sampleSize, 0.2f);
    EXPECT_EQ(request.bumpScale, 7.0f);
    EXPECT_EQ(request.attribute, 21);
    EXPECT_EQ(request.cameraDistance, 0.0f);
    EXPECT_EQ(request.extraA, 0.0f);
    EXPECT_EQ(request.extraB, 0.0f);
    // The default script answers with the attribute in red, so 21 shows that the engine's reply
    // reached the result.
    EXPECT_EQ(result.r, 21.0f);
    EXPECT_EQ(result.a, 1.0f);
}

TEST_F(ScriptedSampleTest, PlainKindsAskForTheirAttribute) {
    const std::pair<int32_t, int32_t> cases[] = {{KVE_COLOR, 0}, {KVE_PERCENT, 1}, {KVE_BUMP, 21}};
    for (const auto& [kind, attribute] : cases) {
        SCOPED_TRACE(kind);
        // Drops the evaluations and the script of the previous kind; the shader parameters are not
        // touched by this.
        scripted_engine::Reset();
        script().kind = kind;
        script().evaluate = [](const EvalRequest& request) {
            // Three different channels, with the attribute in blue, show that red, green and blue
            // are each copied to their own place.
            return EvalResult{{0.25f, 0.5f, static_cast<float>(request.attribute)}};
        };
        SetUpInstance();
        // The nines would remain in any channel the shader failed to write. Alpha must become 1,
        // as these kinds make no second evaluation for it.
        miColor result{9.0f, 9.0f, 9.0f, 9.0f};
        quintrelMR(&result, call().state(), parameters());
        EXPECT_EQ(Attributes(), std::vector<int32_t>{attribute});
        EXPECT_EQ(result.r, 0.25f);
        EXPECT_EQ(result.g, 0.5f);
        EXPECT_EQ(result.b, static_cast<float>(attribute));
        EXPECT_EQ(result.a, 1.0f);
    }
}

// Source and alpha are looked up separately, and each may lead to an evaluation of its own, colour
// first.
TEST_F(ScriptedSampleTest, ShadedSourceAndAlpha) {
    struct Case {
        int32_t source;
        int32_t alpha;
        std::vector<int32_t> attributes;
        float red;  // 9 when left as handed in
        float alpha_out;
    };
    // Source 6 with alpha 9 asks for 13 and then 14; the red of the second reply becomes the
    // alpha. Source 11 with alpha 10 asks for 22 twice, as the two do not share a result. Alpha 0
    // and alphas out of range ask for nothing and give 1.
    const Case cases[] = {
        {0, 0, {0}, 0.0f, 1.0f},
        {1, 0, {21}, 21.0f, 1.0f},
        {3, 0, {3}, 3.0f, 1.0f},
        {11, 10, {22, 22}, 22.0f, 22.0f},
        {6, 9, {13, 14}, 13.0f, 14.0f},
        {10, 14, {15, 20}, 15.0f, 20.0f},
        {12, 1, {3}, 9.0f, 3.0f},                      // no source: colour untouched
        {-3, 15, {}, 9.0f, 1.0f},                      // no source, alpha out of range: none
        {QUINTRELMR_SOURCE_AUTO, 0, {0}, 0.0f, 1.0f},  // auto without a bump link: Color
        {4, -2, {6}, 6.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.source) + " alpha " + std::to_string(c.alpha));
        // The new script has no linked attributes and no bump link, which is what the automatic
        // source falls back on here.
        scripted_engine::Reset();
        script().kind = KVE_SHADED;
        parameters()->source = c.source;
        parameters()->alpha = c.alpha;
        SetUpInstance();
        miColor result{9.0f, 9.0f, 9.0f, 9.0f};
        EXPECT_EQ(quintrelMR(&result, call().state(), parameters()), 1);
        EXPECT_EQ(Attributes(), c.attributes);
        EXPECT_EQ(result.r, c.red);
        EXPECT_EQ(result.a, c.alpha_out);
    }
}

// Source 2 needs two evaluations, and their order matters: the bumped normal has to be in place
// before the colour is evaluated.
TEST_F(ScriptedSampleTest, ColorPlusBumpReplacesTheNormalFirst) {
    script().kind = KVE_SHADED;
    // For attribute 21 the script hands out a new normal; for others it echoes the normal it was
    // given, so the colour tells which normal was in use.
    script().evaluate = [](const EvalRequest& request) {
        if (request.attribute == 21) {
            return EvalResult{{0.0f, 0.6f, 0.8f}};
        }
        return EvalResult{{request.normal[0], request.normal[1], request.normal[2]}};
    };
    parameters()->source = 2;
    parameters()->alpha = 0;
    SetUpInstance();
    call().state()->normal = {0.0f, 0.0f, 1.0f};
    miColor result{};
    quintrelMR(&result, call().state(), parameters());
    EXPECT_EQ(Attributes(), (std::vector<int32_t>{21, 0}));
    EXPECT_EQ(calls().evaluations[0].request.normal[2], 1.0f);
    EXPECT_EQ(calls().evaluations[1].request.normal[1], 0.6f);
    // The normal is replaced in the renderer's state, not just in the request, so it is still
    // there after the shader returns.
    EXPECT_EQ(call().state()->normal.y, 0.6f);
    EXPECT_EQ(call().state()->normal.z, 0.8f);
    EXPECT_EQ(result.g, 0.6f);  // the colour evaluation saw the new normal
    EXPECT_EQ(result.a, 1.0f);
}

// Slots, tweak indices and dynamic entries all differ here, so none can stand
// in for another.
TEST_F(ScriptedSampleTest, DynamicOverridesFollowTheConnectedValues) {
    script().kind = KVE_SHADED;
    // The position gives the tweak index: Size 0, Tint 1, Level 2, Gain 3. The parameter slots
    // below name them in another order.
    script().tweaks = {{"Size", KVE_TWEAK_FLOAT, 0.0f, 0, {}},
                       {"Tint", KVE_TWEAK_COLOR, 0.0f, 0, {}},
                       {"Level", KVE_TWEAK_PERCENT, 0.0f, 0, {}},
                       {"Gain", KVE_TWEAK_FLOAT, 0.0f, 0, {}}};
    parameters()->source = 3;
    parameters()->tweakEnable[0] = 1;
    parameters()->tweakName[0] = renderer().AddText("Level");
    parameters()->tweakValue[0] = 0.5f;  // static
    // These nines sit in a slot that takes no part in the sampling, so they would stand out if the
    // wrong slot were read.
    parameters()->tweakColor[0] = {9.0f, 9.0f, 9.0f, 9.0f};
    parameters()->tweakValue[1] = 9.0f;  // slot 1 is not enabled
    parameters()->tweakEnable[2] = 1;
    parameters()->tweakName[2] = renderer().AddText("Tint");
    parameters()->tweakEnable[3] = 1;
    parameters()->tweakName[3] = renderer().AddText("Size");
    // Connected by address, so the loop below changes what the renderer yields by assigning to
    // this variable.
    float size = 0.25f;
    miColor tint{0.1f, 0.2f, 0.3f, 1.0f};
    call().Connect(&parameters()->tweakColor[2], &tint);
    call().Connect(&parameters()->tweakValue[3], &size);
    SetUpInstance();
    // Level has no connection and is not counted. The other two are entered in slot order: entry 0
    // is slot 2, Tint, with index 1, and entry 1 is slot 3, Size, with index 0.
    ASSERT_EQ(record()->dynamicCount.load(), 2);
    EXPECT_EQ(record()->dynamicIndices[0], 1);
    EXPECT_EQ(record()->dynamicTypes[0], KVE_TWEAK_COLOR);
    EXPECT_EQ(record()->dynamicSlots[0], 2);
    EXPECT_EQ(record()->dynamicIndices[1], 0);
    EXPECT_EQ(record()->dynamicTypes[1], KVE_TWEAK_FLOAT);
    EXPECT_EQ(record()->dynamicSlots[1], 3);

    for (float value : {0.25f, 0.75f}) {
        SCOPED_TRACE(value);
        size = value;
        // Clears the evaluations alone; set-up is not run again, so the second value can only come
        // from reading the connection anew.
        calls().evaluations.clear();
        miColor result{};
        quintrelMR(&result, call().state(), parameters());
        ASSERT_EQ(calls().evaluations.size(), 1u);
        EXPECT_EQ(calls().evaluations[0].request.attribute, 3);
        const auto& overrides = calls().evaluations[0].overrides;
        ASSERT_EQ(overrides.size(), 2u);
        EXPECT_EQ(overrides[0].index, 1);
        // The connected colour has four components, but the override carries just red, green and
        // blue.
        EXPECT_EQ(overrides[0].values, (std::vector<float>{0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(overrides[1].index, 0);
        EXPECT_EQ(overrides[1].values, std::vector<float>{value});
    }
    // Sampling must leave the list as set-up built it.
    EXPECT_EQ(record()->dynamicCount.load(), 2);
}

// One connected integer tweak disables the whole list, so the float tweak beside it is no longer
// overridden either.
TEST_F(ScriptedSampleTest, ConnectedIntegerSwitchesDynamicOverridesOff) {
    script().kind = KVE_COLOR;
    script().tweaks = {{"Size", KVE_TWEAK_FLOAT, 0.0f, 0, {}},
                       {"Count", KVE_TWEAK_INTEGER, 0.0f, 0, {}}};
    parameters()->tweakEnable[0] = 1;
    parameters()->tweakName[0] = renderer().AddText("Size");
    parameters()->tweakEnable[1] = 1;
    parameters()->tweakName[1] = renderer().AddText("Count");
    const float size = 0.25f;
    const float count = 3.0f;
    call().Connect(&parameters()->tweakValue[0], &size);
    call().Connect(&parameters()->tweakValue[1], &count);
    SetUpInstance();
    // Set-up still enters both tweaks; the count falls to 0 only when the first sample meets the
    // integer.
    ASSERT_EQ(record()->dynamicCount.load(), 2);
    // The first pass sees the list being dropped, the second that it stays dropped and sampling
    // still works.
    for (int sample = 0; sample < 2; ++sample) {
        SCOPED_TRACE(sample);
        calls().evaluations.clear();
        miColor result{};
        quintrelMR(&result, call().state(), parameters());
        ASSERT_EQ(calls().evaluations.size(), 1u);
        EXPECT_TRUE(calls().evaluations[0].overrides.empty());
        EXPECT_EQ(record()->dynamicCount.load(), 0);
    }
}

// Space 4 has no transform for a coordinate, and the kind of texture must make no difference to
// that.
TEST_F(ScriptedSampleTest, CoordinateInRasterSpaceIsUsedUnchangedForEveryKind) {
    for (int32_t kind : {KVE_COLOR, KVE_PERCENT, KVE_BUMP, KVE_SHADED}) {
        SCOPED_TRACE(kind);
        scripted_engine::Reset();
        script().kind = kind;
        parameters()->useShadingPoint = 0;
        parameters()->space = 4;
        parameters()->coordinate = {5.0f, 6.0f, 7.0f};
        SetUpInstance();
        miColor result{};
        quintrelMR(&result, call().state(), parameters());
        // Without this check the loop below would pass even if nothing had been evaluated.
        ASSERT_FALSE(calls().evaluations.empty());
        for (const auto& evaluation : calls().evaluations) {
            EXPECT_EQ(evaluation.request.point[0], 5.0f);
            EXPECT_EQ(evaluation.request.point[1], 6.0f);
            EXPECT_EQ(evaluation.request.point[2], 7.0f);
        }
        // The renderer is not reset between kinds, so a transform asked for by an earlier kind
        // would show here too.
        EXPECT_TRUE(renderer().Transforms().empty());
    }
}

}  // namespace
