// Runs in its own process: nothing may start the engine before this test.
#include <gtest/gtest.h>

#include "engine/kve_interface.h"
#include "engine/kve_log.h"
#include "tests/engine/message_capture.h"

namespace {

TEST(EngineStartUp, LoggerAndVersionAroundStartUp) {
    MessageCapture capture;

    EXPECT_EQ(KVE_Version(), 253);
    EXPECT_EQ(KVE_GetLogger(), nullptr);
    KVE_LogMessage(1, "Torvelle Load", "File contains missing components");
    EXPECT_TRUE(capture.Take().empty()) << "no logger yet: the message is dropped";

    // Creating an instance runs the start-up first.
    KVE_Instance* instance = KVE_CreateInstance(2, 2);
    ASSERT_NE(instance, nullptr);
    KVE_DestroyInstance(instance);
    EXPECT_EQ(KVE_Version(), 253);
    QMLogBase* logger = KVE_GetLogger();
    ASSERT_NE(logger, nullptr);
    KVE_LogMessage(1, "Torvelle Load", "File contains missing components");
    const std::vector<CapturedMessage> expected = {
        {nullptr, 1, "Torvelle Load", "File contains missing components"}};
    EXPECT_EQ(capture.Take(), expected);

    // Later calls answer the recorded result and create nothing new.
    EXPECT_EQ(KVE_Initialize(), 1);
    EXPECT_EQ(KVE_Initialize(), 1);
    EXPECT_EQ(KVE_GetLogger(), logger);
}

}  // namespace
