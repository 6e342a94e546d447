#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "model/sample_record.h"
#include "quintrel/component.h"
#include "values/color_rgb.h"

extern "C" {
size_t qm_c99_layout(size_t* out);
QMColor qm_c99_evaluate(QMComp_Evaluate_Fn evaluate, QMInstance instance, QMSampleRecord* sample);
float qm_c99_fetch_and_call(CallbackLookup lookup, QMControl control);
}

namespace {

// The record plug-ins read must be the engine's record, field for field, and
// C must lay the header out as C++ does.
TEST(ComponentHeader, LayoutAgreesBetweenCAndTheEngine) {
    const size_t engine[] = {
        sizeof(ColorRGB),
        sizeof(Vec3),
        sizeof(Transform),
        sizeof(SampleRecord),
        offsetof(SampleRecord, texturePoint),
        offsetof(SampleRecord, normal),
        offsetof(SampleRecord, extraA),
        offsetof(SampleRecord, extraB),
        offsetof(SampleRecord, transform),
        offsetof(SampleRecord, transform) + offsetof(Transform, inverse),
        offsetof(SampleRecord, transform) + offsetof(Transform, stamp),
        offsetof(SampleRecord, frame),
        offsetof(SampleRecord, sampleSize),
        offsetof(SampleRecord, incident),
        offsetof(SampleRecord, cameraDistance),
    };
    size_t c99[16] = {};
    ASSERT_EQ(qm_c99_layout(c99), std::size(engine));
    for (size_t i = 0; i < std::size(engine); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c99[i], engine[i]);
    }
}

extern "C" QMColor EvaluateHere(QMInstance instance, QMSampleRecord* sample) {
    const float scale = *static_cast<float*>(instance);
    return {sample->texturePoint.x * scale, sample->extraB, sample->transform.forward[15]};
}

// An engine record handed to a plug-in through the header's types reads the
// same values, and a colour comes back by value across C and C++.
TEST(ComponentHeader, EngineRecordReadThroughTheHeaderFromC) {
    SampleRecord record;
    record.texturePoint = {3.0f, 0.0f, 0.0f};
    record.extraB = 7.0f;
    float scale = 2.0f;
    QMSampleRecord* view = reinterpret_cast<QMSampleRecord*>(&record);
    const QMColor c = qm_c99_evaluate(&EvaluateHere, &scale, view);
    EXPECT_FLOAT_EQ(c.r, 6.0f);
    EXPECT_FLOAT_EQ(c.g, 7.0f);
    EXPECT_FLOAT_EQ(c.b, 2.0f);  // identity: forward[15] is 1, plus the 1 added in C
}

float stored = 0.0f;
extern "C" float GetStored(QMControl, QMBool) {
    return stored;
}
extern "C" void SetStored(QMControl, QMBool, const void* value) {
    std::memcpy(&stored, value, sizeof stored);
}
extern "C" void* TwoCallbacks(const char* name, int32_t version) {
    void* p = nullptr;
    if (std::strcmp(name, "VersionCheck") == 0) {
        return version <= QM_INTERFACE_VERSION ? reinterpret_cast<void*>(1) : nullptr;
    }
    if (std::strcmp(name, "CB_QMControl_Get_Float") == 0) {
        auto f = &GetStored;
        std::memcpy(&p, &f, sizeof p);
    } else if (std::strcmp(name, "CB_QMControl_Set_Float") == 0) {
        auto f = &SetStored;
        std::memcpy(&p, &f, sizeof p);
    }
    return p;
}

TEST(ComponentHeader, CallbacksFetchedWithTheMacroFromC) {
    EXPECT_FLOAT_EQ(qm_c99_fetch_and_call(&TwoCallbacks, nullptr), 5.0f);
    EXPECT_FLOAT_EQ(stored, 2.5f);
}

}  // namespace
