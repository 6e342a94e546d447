// EvaluateBlock from several threads at once on one instance with fewer
// slots than threads, beside threads that evaluate one sample at a time:
// every block still answers what one thread answers sample by sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/kve_interface.h"
#include "tests/engine/block_samples.h"
#include "tests/support/texture_texts.h"

namespace {

using namespace block_samples;

// One thread's answers, taken before the others start, are the reference. Six threads then ask for
// the same 500 requests twenty times each, so they keep competing for the two slots, and a sample
// answered from another thread's state would differ from the reference.
TEST(KveBlockEvaluationThreaded, BlocksFromManyThreadsAnswerTheOneThreadValues) {
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
    ASSERT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
    KVE_RebuildCatalogue();
    const std::filesystem::path chain =
        std::filesystem::temp_directory_path() /
        ("quintrel_block_threaded_chain_" + std::to_string(getpid()) + ".tdf");
    // The unnamed stream closes at the end of this statement, so the text is fully on disk before
    // Load reads it.
    std::ofstream(chain) << texture_texts::ChainTexture(4, /*noisyAmount=*/true);
    const std::string files[] = {
        chain.string(), std::string(QUINTREL_TEST_DATA_DIR) + "/engine/pulsing_lacquer.tdf"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        KVE_Instance* instance = KVE_CreateInstance(1, 1);  // two slots
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(kve::Load(instance, file.c_str()), 1);
        const std::vector<EvalRequest> requests =
            Requests(500, KVE_ATTR_COLOR, kve::GetAnimStart(instance), kve::GetAnimEnd(instance));
        const std::vector<EvalResult> expected = OneByOne(instance, requests);

        constexpr int kThreads = 6;
        constexpr int kRounds = 20;
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop goes on changing it; the rest is shared by reference
            // and must outlive the threads.
            threads.emplace_back([&, t] {
                // Threads 0 and 3 send blocks of 64, 1 and 4 blocks of 7, and 2 blocks of 1;
                // thread 5 takes the single-sample path below.
                const int32_t size = t % 3 == 2 ? 1 : (t % 3 == 0 ? 64 : 7);
                for (int round = 0; round < kRounds; ++round) {
                    const std::vector<EvalResult> got = t == kThreads - 1
                                                            ? OneByOne(instance, requests)
                                                            : InBlocks(instance, requests, size);
                    if (FirstDifference(expected, got) != -1) {
                        // Counts rounds, not samples, so 120 at most.
                        ++wrong;
                    }
                }
            });
        }
        // Joining comes first: the threads still use the instance and the vectors.
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(wrong.load(), 0);
        KVE_DestroyInstance(instance);
    }
}

}  // namespace
