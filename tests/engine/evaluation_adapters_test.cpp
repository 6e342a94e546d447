#include "engine/evaluation_adapters.h"

#include <gtest/gtest.h>

#include "model/sample_record.h"

namespace {

TEST(EvaluationAdapters, TweakKindsMapToInterfaceCodes) {
    const int32_t expected[] = {2, 1, 3, 5, 6, 7, 4, 0, 9, 8, 0};
    for (int32_t kind = 0; kind < kTweakKindCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(TweakTypeCode(kind), expected[kind]);
    }
    EXPECT_EQ(TweakTypeCode(-1), KVE_TWEAK_NONE);
    EXPECT_EQ(TweakTypeCode(11), KVE_TWEAK_NONE);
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
    for (int32_t attribute : {-1, 23}) {
        EvalResult result{};
        EXPECT_FALSE(RunAdapter(PlainAdapterTable(), attribute, &result, root, &record, 1, 1));
    }
}

}  // namespace
