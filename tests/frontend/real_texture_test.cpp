// Set-up and samples of real texture files on the real engine: the shaded
// checks, the listing, conversion refusal, and static and connected tweak
// overrides.

#include <string>
#include <vector>

#include "frontend/instance_record.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using test_renderer::I;
using test_renderer::Line;
using test_renderer::ShaderCall;
using test_renderer::W;

const std::string kSep(36, '-');

std::string TweakedShader() {
    return std::string(QUINTREL_TEST_DATA_DIR) + "/engine/tweaked_shader.tdf";
}

// The lines from "KVEtexture loaded:: " to the closing asterisks.
std::vector<Line> AfterLoad(const std::vector<Line>& lines) {
    auto begin = std::find_if(lines.begin(), lines.end(), [](const Line& line) {
        return line.text.rfind("KVEtexture loaded:: ", 0) == 0;
    });
    auto end = std::find(lines.begin(), lines.end(), I(std::string(36, '*')));
    if (begin == lines.end() || end == lines.end() || end < begin) {
        return {};
    }
    return {begin, end};
}

using RealTextureTest = FrontendTest;

TEST_F(RealTextureTest, ShadedFileListing) {
    ShaderCall call;
    SetFileName(call, TweakedShader());
    call.parameters()->verbose = 3;
    call.parameters()->source = 3;  // Diffuse level: linked to a tweak
    call.parameters()->alpha = 9;   // Environment: linked to a tweak
    call.parameters()->convertTo = 1;
    call.parameters()->scale = {1.0f, 1.0f, 1.0f};
    quintrelMR_init(call.state(), call.parameters(), nullptr);
    const std::vector<Line> expected = {
        I("KVEtexture loaded:: Tweaked Sphere"),
        I("..... type:: Shaded"),
        I("... source:: Diffuse level"),
        I(".... alpha:: Environment"),
        I(kSep),
        I("KVEshade type cannot be converted !!"),
        I(kSep),
        I("..... anim:: no"),
        I(".... scale:: 1.000000"),
        I("..... desc:: An orange surface under the built-in shader's two lights: a warm key "
          "light from the upper left and a dim blue-grey fill from below. The root shader takes "
          "its surface colour from the lit colour of the second. "),
        I(kSep),
        I(kSep),
        I("KVEsubtree :: Color"),
        I(kSep),
        I("KVEsubtree :: Diffuse level"),
        I(kSep),
        I("KVEsubtree :: Environment"),
        I(kSep),
        I(kSep),
        I("KVEtweak n:: 2"),
        I(kSep),
        I("KVEtweak name:: Tint"),
        I("..... type:: Color"),
        I("..... file value:: 1.000000, 0.000000, 0.000000"),
        I(kSep),
        I("KVEtweak name:: Diffuse"),
        I("..... type:: Percent"),
        I("..... file value:: 0.500000"),
        I(kSep),
    };
    EXPECT_EQ(AfterLoad(renderer().Lines()), expected);
    quintrelMR_exit(call.state(), call.parameters());
}

// A static override is set once at set-up; a connected one is read for every
// sample and reaches the evaluated clone.
TEST_F(RealTextureTest, OverridesReachTheSamples) {
    ShaderCall call;
    ParameterBlock* p = call.parameters();
    SetFileName(call, TweakedShader());
    p->scale = {1.0f, 1.0f, 1.0f};
    p->source = 3;  // the diffuse level
    p->alpha = 9;   // the environment's red
    p->tweakEnable[0] = 1;
    p->tweakName[0] = renderer().AddText("Diffuse");
    p->tweakValue[0] = 0.25f;
    p->tweakEnable[1] = 1;
    p->tweakName[1] = renderer().AddText("Tint");
    miColor tint{0.75f, 0.0f, 0.0f, 1.0f};
    call.Connect(&p->tweakColor[1], &tint);
    quintrelMR_init(call.state(), p, nullptr);
    auto* record = static_cast<frontend::InstanceRecord*>(call.user());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->kind, KVE_SHADED);
    ASSERT_EQ(record->dynamicCount.load(), 1);

    for (float red : {0.75f, 0.125f}) {
        SCOPED_TRACE(red);
        tint.r = red;
        miColor result{};
        EXPECT_EQ(quintrelMR(&result, call.state(), p), 1);
        EXPECT_EQ(result.r, 0.25f);
        EXPECT_EQ(result.g, 0.0f);
        EXPECT_FLOAT_EQ(result.a, red);
    }
    quintrelMR_exit(call.state(), p);
}

}  // namespace
