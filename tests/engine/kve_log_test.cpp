/*
 * Checks how messages travel from the engine to the installed callback, through the direct report
 * and through a logger object. The callback is shared by the whole process, so each test installs
 * what it needs and leaves none behind. MessageCapture does this in its destructor, while the
 * throwing callback is removed by hand.
 */
#include "engine/kve_log.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/kve_instance.h"
#include "tests/engine/message_capture.h"

namespace {

TEST(EngineLog, BothPathsDeliverTheFourPartsAsGiven) {
    MessageCapture capture;
    int object = 0;
    // The percent signs would come out changed, or read absent arguments, if the text were used as
    // a format string on the way.
    KVE_ReportDirect(&object, 2, "KVE_Instance::Load()", "100% %s %n");
    KVE_Log logger;
    logger.Log(3, "Component", "Missing: %d");
    const std::vector<CapturedMessage> expected = {
        {&object, 2, "KVE_Instance::Load()", "100% %s %n"},
        {nullptr, 3, "Component", "Missing: %d"},
    };
    EXPECT_EQ(capture.Take(), expected);
}

TEST(EngineLog, NothingHappensWithoutCallback) {
    KVE_SetErrorCallback(nullptr);
    KVE_ReportDirect(nullptr, 1, "source", "message");
    KVE_Log logger;
    logger.Log(1, "source", "message");

    // A failing evaluation still answers its failure result.
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    const EvalRequest request{};
    const EvalResult result = kve::Evaluate(instance, &request, nullptr, 0);
    EXPECT_EQ(result.v[0], 0.0f);
    EXPECT_EQ(result.v[1], 0.0f);
    // The failure result is 0, 0, -1, so the third value tells it from plain zeros.
    EXPECT_EQ(result.v[2], -1.0f);
    KVE_DestroyInstance(instance);

    // Nothing was kept back for a later callback: once one is installed, the
    // next report arrives alone.
    MessageCapture capture;
    KVE_ReportDirect(nullptr, 1, "later", "only this");
    const std::vector<CapturedMessage> expected = {{nullptr, 1, "later", "only this"}};
    EXPECT_EQ(capture.Take(), expected);
}

void Throwing(void*, int32_t, const char*, const char*) {
    throw std::runtime_error("callback");
}

TEST(EngineLog, ExceptionsFromTheCallbackStayInside) {
    KVE_SetErrorCallback(&Throwing);
    EXPECT_NO_THROW(KVE_ReportDirect(nullptr, 1, "source", "message"));
    KVE_Log logger;
    EXPECT_NO_THROW(logger.Log(1, "source", "message"));
    KVE_SetErrorCallback(nullptr);
}

}  // namespace
