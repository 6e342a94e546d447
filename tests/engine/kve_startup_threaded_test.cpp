/*
 * Starts eight threads that all call KVE_Initialize and expects each to get 1 and the same
 * non-null logger.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/kve_interface.h"
#include "engine/kve_log.h"

namespace {

TEST(EngineStartUp, ConcurrentFirstCallsStartOnce) {
    constexpr int kThreads = 8;
    std::vector<int> results(kThreads, -1);
    std::vector<QMLogBase*> loggers(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread writes only its
        // own elements, which are read after the joins.
        threads.emplace_back([&, t] {
            results[t] = KVE_Initialize();
            loggers[t] = KVE_GetLogger();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t], 1);
        EXPECT_EQ(loggers[t], loggers[0]) << "every caller sees the one logger";
    }
    EXPECT_NE(loggers[0], nullptr);
}

}  // namespace
