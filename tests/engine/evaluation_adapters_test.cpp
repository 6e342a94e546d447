#include "engine/evaluation_adapters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/sample_record.h"
#include "model/zeph_node.h"
#include "tweaks/tweak_classes.h"

namespace {

// A root whose answers show which operation ran and with what.
class ProbeNode : public ZephNode {
  public:
    ProbeNode() : ZephNode(kTextureColor, kSourceTexture) {}
    ColorRGB EvaluateColor(SampleRecord* sample) override {
        return {255.0f, 51.0f, sample->point.x};
    }
    float EvaluatePercent(SampleRecord* sample) override { return 0.25f + sample->point.x; }
    float EvaluateBump(SampleRecord* sample) override { return 0.75f + sample->point.x; }
    Vec3 EvaluateNormal(SampleRecord* sample, float step, float scale) override {
        return {step, scale, sample->point.x};
    }
};

TEST(EvaluationAdapters, PlainTableServesEveryAttribute) {
    // Per attribute: C colour, P percent, E elevation, B bump vector, Z zero.
    const std::string kinds = "CPEPZPPZCPPPBPCPBPPBPBP";
    ASSERT_EQ(kinds.size(), static_cast<size_t>(kSurfaceAttributeCount));
    ProbeNode root;
    SampleRecord record;
    record.point.x = 0.5f;
    for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
        SCOPED_TRACE(kSurfaceAttributeNames[attribute]);
        EvalResult result = {{7, 7, 7}};
        ASSERT_TRUE(RunAdapter(PlainAdapterTable(), attribute, &result, &root, &record, 0.125f, 3));
        EvalResult expected{};
        switch (kinds[attribute]) {
            case 'C':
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
    const int32_t expected[] = {2, 1, 3, 5, 6, 7, 4, 0, 9, 8, 0};
    for (int32_t kind = 0; kind < kTweakKindCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(TweakTypeCode(kind), expected[kind]);
    }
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
    return line.substr(line.find(" : ") + 3);
}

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
    EXPECT_EQ(stored, (ColorRGB{255, 0, 0}));
    EXPECT_NEAR(stored.red * kColorToUnit, 1.0f, 1e-6f);
}

TEST(EvaluationAdapters, TweakSetterLeavesATweakOfAnotherKind) {
    auto tweak = QM_Tweak::CreateTweak("Count", kValueInteger);
    TweakAs<QM_Tweak_Int>(tweak.get())->SetValue(5);
    const float rgb[3] = {1, 1, 1};
    for (int32_t kind = 0; kind < kTweakKindCount; ++kind) {
        if (kind != kValueInteger) {
            RunTweakSetter(kind, tweak.get(), rgb);
        }
    }
    EXPECT_FALSE(RunTweakSetter(kValueInteger, tweak.get(), nullptr)) << "no value to copy";
    EXPECT_EQ(TweakAs<QM_Tweak_Int>(tweak.get())->Value(), 5);
}

TEST(EvaluationAdapters, EmptyEntriesAndBadIndexesFail) {
    // Any non-null object will do: no setter or adapter may touch it here.
    int dummy = 0;
    auto* tweak = reinterpret_cast<QM_Tweak*>(&dummy);
    const float value = 1.0f;
    EXPECT_TRUE(RunTweakSetter(7, tweak, &value)) << "kind 7 has a do-nothing setter";
    EXPECT_TRUE(RunTweakSetter(10, tweak, &value));
    EXPECT_FALSE(RunTweakSetter(11, tweak, &value));
    EXPECT_FALSE(RunTweakSetter(-1, tweak, &value));
    EXPECT_FALSE(RunTweakSetter(7, nullptr, &value));

    auto* root = reinterpret_cast<ZephNode*>(&dummy);
    SampleRecord record;
    for (int32_t attribute = 0; attribute < kSurfaceAttributeCount; ++attribute) {
        SCOPED_TRACE(attribute);
        EvalResult result = {{7, 7, 7}};
        EXPECT_FALSE(RunAdapter(ShaderAdapterTable(), attribute, &result, root, &record, 1, 1));
        EXPECT_EQ(result.v[0], 7.0f) << "a failed run leaves the result alone";
    }
    ProbeNode probe;
    for (int32_t attribute : {-1, 23}) {
        EvalResult result{};
        EXPECT_FALSE(RunAdapter(PlainAdapterTable(), attribute, &result, &probe, &record, 1, 1));
    }
    EvalResult result{};
    EXPECT_FALSE(RunAdapter(PlainAdapterTable(), 0, &result, nullptr, &record, 1, 1));
}

}  // namespace
