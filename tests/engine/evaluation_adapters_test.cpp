/*
 * Checks the tables that lead from a surface attribute's number to the root's evaluation, and from
 * a tweak's kind to its setter. The probe classes put their own arguments into their answers, so
 * the three floats of a result show which operation ran and with what step, scale and record.
 * RunAdapter is driven over the whole attribute range with the plain table and again with the
 * shader table. Setters are judged by the line the tweak writes afterwards or by reading its value
 * back. Other cases pass kinds, indexes and null pointers that must be refused.
 */
#include "engine/evaluation_adapters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/qm_texture.h"
#include "model/sample_record.h"
#include "model/zeph_node.h"
#include "shader/basic_shader.h"
#include "tweaks/tweak_classes.h"

namespace {

// A root whose answers show which operation ran and with what.
class ProbeNode : public ZephNode {
  public:
    // The root declares itself a colour, yet the plain table test expects percent and bump answers
    // from it too: the attribute picks the operation, not the root's kind.
    ProbeNode() : ZephNode(KVE_COLOR, kSourceTexture) {}
    ColorRGB EvaluateColor(SampleRecord* sample) override {
        // On the engine's 0 to 255 scale, so 255 and 51 should come out as 1.0 and 0.2. Blue
        // carries the point's x, which shows that the record was passed on.
        return {255.0f, 51.0f, sample->point.x};
    }
    // The base differs from that of EvaluateBump, so the two cannot be confused: at x 0.5 a
    // percent gives 0.75 and an elevation 1.25.
    float EvaluatePercent(SampleRecord* sample) override { return 0.25f + sample->point.x; }
    float EvaluateBump(SampleRecord* sample) override { return 0.75f + sample->point.x; }
    Vec3 EvaluateNormal(SampleRecord* sample, float step, float scale) override {
        return {step, scale, sample->point.x};
    }
};

TEST(EvaluationAdapters, PlainTableServesEveryAttribute) {
    // Per attribute: C colour, P percent, E elevation, B bump vector, Z zero.
    const std::string kinds = "CPEPZPPZCPPPBPCPBPPBPBP";
    // The letters are indexed by attribute in the loop, so their number has to match. The plain
    // table differs from the shader's in places: 4 and 7 are zero here, and 16 and 19 are bump
    // vectors, where the shader table gives single numbers.
    ASSERT_EQ(kinds.size(), static_cast<size_t>(kSurfaceAttributeCount));
    ProbeNode root;
    SampleRecord record;
    record.point.x = 0.5f;
    for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
        SCOPED_TRACE(kSurfaceAttributeNames[attribute]);
        // Filled with 7 so that a component the adapter forgets to write is noticed; unused
        // components must come back as 0.
        EvalResult result = {{7, 7, 7}};
        ASSERT_TRUE(RunAdapter(PlainAdapterTable(), attribute, &result, &root, &record, 0.125f, 3));
        EvalResult expected{};
        switch (kinds[attribute]) {
            case 'C':
                // The adapter scales all three components, so the blue that holds the point's x,
                // 0.5, is scaled as well.
                expected = {{1.0f, 0.2f, 0.5f * 0.003921569f}};
                break;
            case 'P':
                expected = {{0.75f, 0, 0}};
                break;
            case 'E':
                expected = {{1.25f, 0, 0}};
                break;
            case 'B':
                expected = {{0.125f, 3.0f, 0.5f}};  // step, scale, and the record passed on
                break;
            default:
                break;  // zero
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(result.v[i], expected.v[i]) << "component " << i;
        }
    }
}

TEST(EvaluationAdapters, TweakKindsMapToInterfaceCodes) {
    // Indexed by kind. Kinds 7 and 10 give 0; they are also the two whose setters leave the tweak
    // untouched in a later test. The loop runs to kTweakKindCount, so a new kind needs an entry
    // here.
    const int32_t expected[] = {2, 1, 3, 5, 6, 7, 4, 0, 9, 8, 0};
    for (int32_t kind = 0; kind < kTweakKindCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(TweakTypeCode(kind), expected[kind]);
    }
    // One step outside each end of the valid kinds, 0 to 10.
    EXPECT_EQ(TweakTypeCode(-1), KVE_TWEAK_NONE);
    EXPECT_EQ(TweakTypeCode(11), KVE_TWEAK_NONE);
}

// The value line a tweak writes after its setter ran.
std::string SetAndWrite(int32_t kind, const void* value) {
    auto tweak = QM_Tweak::CreateTweak("T", kind);
    EXPECT_TRUE(RunTweakSetter(kind, tweak.get(), value));
    std::ostringstream out;
    tweak->Write(out, nullptr);
    const std::string line = out.str();
    // Keeps what follows the first " : ", line end included, which is why the expected texts end
    // in a newline.
    return line.substr(line.find(" : ") + 3);
}

// A setter receives an untyped pointer and reads it as its own kind demands, so each row must
// point at the matching type: four bytes of integer or float, or one byte of truth value. A string
// is passed as the text itself, not as the address of the pointer. Code 1 is written by name, and
// the name depends on the kind.
TEST(EvaluationAdapters, TweakSettersStoreTheirKindsValue) {
    const int32_t whole = -42;
    const float number = 1.5f;
    const unsigned char truth = 1;
    const char* text = "new text";
    const int32_t code = 1;
    struct Case {
        int32_t kind;
        const void* value;
        const char* written;
    };
    const Case cases[] = {
        {kValueInteger, &whole, "-42\n"},      {kValueFloat, &number, "1.5\n"},
        {kValueBoolean, &truth, "TRUE\n"},     {kValuePercent, &number, "1.5\n"},  // not clamped
        {kValueBump, &number, "1.5\n"},        {kValueString, text, "new text\n"},
        {kValueSampling, &code, "RECENTER\n"}, {kValueMapping, &code, "CYLINDRICAL_2D\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(SetAndWrite(c.kind, c.value), c.written);
    }
}

TEST(EvaluationAdapters, ColourTweakIsSetOnTheEngineScale) {
    auto tweak = QM_Tweak::CreateTweak("Tint", kValueColor);
    const float red[3] = {1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(RunTweakSetter(kValueColor, tweak.get(), red));
    const ColorRGB stored = TweakAs<QM_Tweak_Color>(tweak.get())->Value();
    // The setter takes components from 0 to 1 and stores them from 0 to 255, so 1.0 becomes
    // exactly 255. The way back uses a rounded factor and is compared with a tolerance.
    EXPECT_EQ(stored, (ColorRGB{255, 0, 0}));
    EXPECT_NEAR(stored.red * kColorToUnit, 1.0f, 1e-6f);
}

TEST(EvaluationAdapters, TweakSetterLeavesATweakOfAnotherKind) {
    auto tweak = QM_Tweak::CreateTweak("Count", kValueInteger);
    TweakAs<QM_Tweak_Int>(tweak.get())->SetValue(5);
    // Three floats, so the value is wide enough even for the colour setter, should it wrongly go
    // ahead.
    const float rgb[3] = {1, 1, 1};
    for (int32_t kind = 0; kind < kTweakKindCount; ++kind) {
        if (kind != kValueInteger) {
            RunTweakSetter(kind, tweak.get(), rgb);
        }
    }
    // Here the kind is right and only the value is missing. The 5 checked next has to survive this
    // call as well as the loop.
    EXPECT_FALSE(RunTweakSetter(kValueInteger, tweak.get(), nullptr)) << "no value to copy";
    EXPECT_EQ(TweakAs<QM_Tweak_Int>(tweak.get())->Value(), 5);
}

TEST(EvaluationAdapters, EmptyEntriesAndBadIndexesFail) {
    // Any non-null object will do: no setter or adapter may touch it here.
    int dummy = 0;
    // Only the address counts. The memory holds no tweak, so a setter that looked into it would
    // have undefined behaviour.
    auto* tweak = reinterpret_cast<QM_Tweak*>(&dummy);
    const float value = 1.0f;
    // True means that the table has an entry for the kind, not that a value was stored.
    EXPECT_TRUE(RunTweakSetter(7, tweak, &value)) << "kind 7 has a do-nothing setter";
    EXPECT_TRUE(RunTweakSetter(10, tweak, &value));
    EXPECT_FALSE(RunTweakSetter(11, tweak, &value));
    EXPECT_FALSE(RunTweakSetter(-1, tweak, &value));
    // The same kind succeeded above with a tweak, so a null tweak is refused even where the setter
    // would do nothing with it.
    EXPECT_FALSE(RunTweakSetter(7, nullptr, &value));

    SampleRecord record;
    ProbeNode probe;
    // The valid attributes are 0 to 22, so these are the nearest values outside.
    for (int32_t attribute : {-1, 23}) {
        EvalResult result{};
        EXPECT_FALSE(RunAdapter(PlainAdapterTable(), attribute, &result, &probe, &record, 1, 1));
    }
    EvalResult result{};
    EXPECT_FALSE(RunAdapter(PlainAdapterTable(), 0, &result, nullptr, &record, 1, 1));
}

// A bump texture whose normal shows the step and scale it was asked with;
// the offset tells two probes apart.
class ProbeBump : public QMTexture {
  public:
    explicit ProbeBump(float offset = 0.0f)
        : QMTexture(KVE_BUMP, kSourceTexture), offset_(offset) {}
    float EvaluateBump(SampleRecord* sample) override { return 0.5f + sample->point.x; }
    Vec3 EvaluateNormal(SampleRecord* sample, float step, float scale) override {
        return {step, scale, sample->point.x + offset_};
    }

  private:
    float offset_;
};

// Nearly every input gets a value of its own, so a table entry wired to the wrong getter gives a
// visibly wrong number. Attributes that share an input share its value: 0 and 8 the surface
// colour, 1 and 3 the diffuse level, 2 and 21 the bump.
TEST(EvaluationAdapters, ShaderTableReadsEachAttributeGetter) {
    Tc_BasicShader shader;
    shader.surfaceColor.SetColor({51, 102, 204});
    shader.diffuseLevel.SetPercent(0.11f);
    shader.diffuseFunction.SetPercent(0.12f);
    shader.luminosity.SetPercent(0.13f);
    shader.specularLevel.SetPercent(0.14f);
    shader.specularFunction.SetPercent(0.15f);
    shader.glossiness.SetPercent(0.16f);
    shader.metalHighlight.SetPercent(0.17f);
    shader.anisotropy.SetPercent(0.18f);
    shader.reflectivity.SetPercent(0.19f);
    shader.environment.SetColor({255, 0, 51});
    shader.transparency.SetPercent(0.21f);
    shader.refraction.SetFloat(2.5f);
    shader.clearCoatLevel.SetPercent(0.23f);
    shader.clearCoatGlossiness.SetPercent(0.24f);
    shader.clearCoatThickness.SetFloat(0.625f);  // apart from the elevation
    shader.clearCoatSmoothing.SetPercent(0.26f);
    shader.alpha.SetPercent(0.27f);
    // Both vector attributes linked, to different probes, so the extra
    // arguments show and the two getters cannot stand in for each other.
    ProbeBump bump;
    ProbeBump direction(1.0f);
    // Link answers 0 on success. Without the links the vector attributes would not reach the
    // probes, so the test stops here if one fails.
    ASSERT_EQ(shader.surfaceBump.Link(&bump, 2, shader.LinkContext()), 0);
    ASSERT_EQ(shader.anisotropicDirection.Link(&direction, 2, shader.LinkContext()), 0);

    const float c = 0.003921569f;
    const EvalResult expected[23] = {
        {{51 * c, 102 * c, 204 * c}},  // 0 Color
        {{0.11f, 0, 0}},               // 1 Percent: the diffuse level
        {{0.75f, 0, 0}},               // 2 Elevation: the bump's height at x 0.25
        {{0.11f, 0, 0}},               // 3
        {{0.12f, 0, 0}},               // 4
        {{0.13f, 0, 0}},               // 5
        {{0.14f, 0, 0}},               // 6
        {{0.15f, 0, 0}},               // 7
        {{51 * c, 102 * c, 204 * c}},  // 8 Specular color: the surface colour
        {{0.16f, 0, 0}},               // 9
        {{0.17f, 0, 0}},               // 10
        {{0.18f, 0, 0}},               // 11
        {{0.125f, 3.0f, 1.25f}},       // 12 Aniso dir: step, scale, the point + 1
        {{0.19f, 0, 0}},               // 13
        {{1.0f, 0, 51 * c}},           // 14 Environment
        {{0.21f, 0, 0}},               // 15
        {{2.5f, 0, 0}},                // 16 Refraction
        {{0.23f, 0, 0}},               // 17
        {{0.24f, 0, 0}},               // 18
        {{0.625f, 0, 0}},              // 19 CC thickness
        {{0.26f, 0, 0}},               // 20
        {{0.125f, 3.0f, 0.25f}},       // 21 Bump
        {{0.27f, 0, 0}},               // 22 Alpha
    };
    SampleRecord record;
    // An x of 0.25 gives the elevation 0.5 + 0.25 = 0.75, and the last components 0.25 for the
    // bump and 0.25 + 1 = 1.25 for the direction.
    record.point = {0.25f, 0, 0};
    record.normal = {0, 0, 1};
    for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
        SCOPED_TRACE(kSurfaceAttributeNames[attribute]);
        EvalResult result = {{7, 7, 7}};
        ASSERT_TRUE(
            RunAdapter(ShaderAdapterTable(), attribute, &result, &shader, &record, 0.125f, 3));
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(result.v[i], expected[attribute].v[i]) << "component " << i;
        }
    }

    // The table chosen for a root that is not the shader reads nothing.
    ProbeNode other;
    // The call succeeds because the entry exists, but the result must be overwritten with 0:
    // neither the old 7 nor the probe's red may show.
    EvalResult result = {{7, 7, 7}};
    ASSERT_TRUE(RunAdapter(ShaderAdapterTable(), 0, &result, &other, &record, 1, 1));
    EXPECT_EQ(result.v[0], 0.0f);
}

}  // namespace
