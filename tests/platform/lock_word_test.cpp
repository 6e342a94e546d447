#include "platform/lock_word.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LockWord, ExchangesOnlyBetweenFreeAndHeld) {
    LockWord word;
    EXPECT_EQ(word.Value(), 0u);
    EXPECT_FALSE(word.Unlock());  // unlocking a free word fails and changes nothing
    EXPECT_EQ(word.Value(), 0u);
    EXPECT_TRUE(word.TryLock());
    EXPECT_EQ(word.Value(), 0xFFFFFFFFu);
    EXPECT_FALSE(word.TryLock());
    EXPECT_TRUE(word.Unlock());
    EXPECT_EQ(word.Value(), 0u);
    word.SpinLock();  // free: returns at once
    EXPECT_EQ(word.Value(), 0xFFFFFFFFu);
}

TEST(LockWord, SpinLockExcludesOtherThreads) {
    LockWord word;
    int counter = 0;  // guarded by word only: a data race here shows under ThreadSanitizer
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                word.SpinLock();
                ++counter;
                // Both ways of freeing the word must publish the counter.
                if (i % 2 == 0) {
                    EXPECT_TRUE(word.Unlock());
                } else {
                    word.Release();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, kThreads * kRounds);
    EXPECT_EQ(word.Value(), 0u);
}

}  // namespace
