// Many threads evaluating one instance while another thread loads files,
// sets tweaks and the transform and asks for a conversion: no sample may
// fail or see anything but a whole texture's value.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/global_lock.h"
#include "engine/kve_instance.h"
#include "tests/engine/message_capture.h"

namespace {

namespace fs = std::filesystem;

// The tweaked shader with its diffuse tweak at value.
std::string WriteVariant(const std::string& value) {
    std::ifstream in(std::string(QUINTREL_TEST_DATA_DIR) + "/engine/tweaked_shader.tdf");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replaces the first match. If the text is missing, find returns npos and replace throws, so
    // the test cannot go on with an unchanged file.
    const std::string from = "Tweak                : 0.5";
    text.replace(text.find(from), from.size(), "Tweak                : " + value);
    // Other runs of this test on the machine share the folder.
    const fs::path path = fs::path(testing::TempDir()) /
                          ("quintrel_diffuse_" + std::to_string(getpid()) + "_" + value + ".tdf");
    // The temporary stream is closed before the path is returned, so the caller can load the file
    // at once.
    std::ofstream(path) << text;
    return path.string();
}

TEST(KveInstanceThreaded, SamplesSeeWholeTexturesWhileTheyChange) {
    MessageCapture capture;
    const std::string first = WriteVariant("0.5");
    const std::string second = WriteVariant("0.75");
    KVE_Instance* instance = KVE_CreateInstance(4, 2);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(kve::Load(instance, first.c_str()), 1);
    // Asked for once and used after every load: the two files differ only in the tweak's value, so
    // the tag fits both.
    const int32_t diffuse = kve::Tweak_AccessTag(instance, "Diffuse");
    ASSERT_GE(diffuse, 0);

    // 0.5 and 0.75 come from the files and 0.25 from Tweak_Set. All three are exact in binary, so
    // looking up a float in the set is reliable.
    const std::set<float> allowed = {0.5f, 0.75f, 0.25f};
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> samples{0};
    std::vector<std::thread> evaluators;
    // Sixteen threads share an instance made for four workers, so they have to compete for its
    // slots.
    for (int t = 0; t < 16; ++t) {
        evaluators.emplace_back([&] {
            EvalRequest request{};
            request.normal[1] = 1.0f;
            request.attribute = 3;  // the diffuse level, read from the tweak
            while (!stop.load()) {
                const EvalResult r = kve::Evaluate(instance, &request, nullptr, 0);
                // A failed evaluation, 0, 0, -1, is caught here too, since 0 is not an allowed
                // level.
                if (allowed.count(r.v[0]) == 0 || r.v[1] != 0.0f || r.v[2] != 0.0f) {
                    // Counts all bad samples but prints just the first, which keeps the log
                    // readable.
                    if (bad++ == 0) {
                        ADD_FAILURE() << "sample " << r.v[0] << ", " << r.v[1] << ", " << r.v[2];
                    }
                }
                ++samples;
            }
        });
    }
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // Begins with the second file, as the first is already loaded, so each load changes the
    // texture. The checks are EXPECT on purpose: an ASSERT would return while the threads are
    // still joinable, which ends the program.
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(kve::Load(instance, (round % 2 == 0 ? second : first).c_str()), 1);
        // The tweak takes raw bits, so 0.25f is passed as 0x3E800000 and not converted to the
        // integer 0.
        kve::Tweak_Set(instance, diffuse, std::bit_cast<uint32_t>(0.25f));
        kve::SetTransform(instance, matrix);
        EXPECT_EQ(kve::ConvertTo(instance, KVE_COLOR), 0);  // a shaded texture stays shaded
        std::this_thread::yield();
    }
    // Must come before the joins, because the threads loop until they see it.
    stop.store(true);
    for (std::thread& thread : evaluators) {
        thread.join();
    }
    EXPECT_EQ(bad.load(), 0);
    // Only the refused conversions and the reader's notes may be reported.
    for (const CapturedMessage& m : capture.Take()) {
        // A failed sample would report under another source, such as Evaluate's, and be noticed
        // here.
        if (m.source != "Torvelle Load" && m.source != "KVE_Instance::ConvertTo()") {
            ADD_FAILURE() << m;
            break;
        }
    }
    // Without this, a run in which no thread took a sample would pass.
    EXPECT_GT(samples.load(), 0);
    // Checked after the joins, since a running evaluation rightly holds a slot.
    for (uint32_t slot = 0; slot < instance->cache.SlotCount(); ++slot) {
        EXPECT_FALSE(instance->cache.SlotInUse(slot)) << "slot " << slot;
    }
    EXPECT_EQ(GlobalLock().Value(), 0u);
    KVE_DestroyInstance(instance);
}

// A conversion that succeeds, while samples are taken: each sample answers
// the colour texture as loaded or its converted grey copy, never a mix.
TEST(KveInstanceThreaded, SamplesSeeWholeTexturesWhileTheyAreConverted) {
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
    // The drive must be mapped before the components are loaded, and the catalogue is rebuilt once
    // they are there. The capture starts afterwards, so it covers the instance's work.
    ASSERT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
    KVE_RebuildCatalogue();
    MessageCapture capture;
    const std::string file = std::string(QUINTREL_TEST_DATA_DIR) + "/engine/mix_color.tdf";
    KVE_Instance* instance = KVE_CreateInstance(4, 2);
    ASSERT_NE(instance, nullptr);

    EvalRequest request{};
    request.normal[1] = 1.0f;
    request.attribute = KVE_ATTR_COLOR;
    ASSERT_EQ(kve::Load(instance, file.c_str()), 1);
    // Both reference answers are taken before the threads start, when nothing else can change the
    // texture.
    const EvalResult loaded = kve::Evaluate(instance, &request, nullptr, 0);
    ASSERT_EQ(kve::ConvertTo(instance, KVE_PERCENT), 1);
    ASSERT_EQ(kve::GetTextureKind(instance), KVE_PERCENT);
    const EvalResult converted = kve::Evaluate(instance, &request, nullptr, 0);
    // If the second channels were equal, a sample could not show which texture it came from.
    ASSERT_NE(loaded.v[1], converted.v[1]) << "the two textures must be told apart";
    const auto same = [](const EvalResult& a, const EvalResult& b) {
        return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
    };

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> samples{0};
    std::vector<std::thread> evaluators;
    for (int t = 0; t < 16; ++t) {
        evaluators.emplace_back([&] {
            while (!stop.load()) {
                const EvalResult r = kve::Evaluate(instance, &request, nullptr, 0);
                // The counter is touched only when a sample matches neither reference, because &&
                // stops at the first false part.
                if (!same(r, loaded) && !same(r, converted) && bad++ == 0) {
                    ADD_FAILURE() << "sample " << r.v[0] << ", " << r.v[1] << ", " << r.v[2];
                }
                ++samples;
            }
        });
    }
    // Each load brings the colour texture back, so the conversion after it has something to
    // convert and the samples meet both states.
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(kve::Load(instance, file.c_str()), 1);
        EXPECT_EQ(kve::ConvertTo(instance, KVE_PERCENT), 1);
        std::this_thread::yield();
    }
    stop.store(true);
    for (std::thread& thread : evaluators) {
        thread.join();
    }
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(samples.load(), 0);
    // The short information block's warnings only: no conversion failed.
    for (const CapturedMessage& m : capture.Take()) {
        if (m.source != "Torvelle Load" || m.severity != 3) {
            ADD_FAILURE() << m;
            break;
        }
    }
    // Loads, conversions and samples are all finished here, so nothing may still hold the lock
    // when the instance is destroyed.
    EXPECT_EQ(GlobalLock().Value(), 0u);
    KVE_DestroyInstance(instance);
}

// The thread patterns of renderers and scripts (threads that end after
// their samples, fresh threads for each call, more threads than slots, two
// instances shaded in turn): every sample equals the one-thread answer, and
// no slot is left held.
TEST(KveInstanceThreaded, EverySampleIsTheOneThreadAnswerWhateverTheThreads) {
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
    ASSERT_EQ(KVE_LoadComponents("C:/KVE/components/windows/"), 1);
    KVE_RebuildCatalogue();
    const std::string file = std::string(QUINTREL_EXAMPLES_DIR) + "/marble.tdf";
    // Three slots each, as the renderer's default set-up makes them; the
    // second instance sees the texture at another scale.
    KVE_Instance* instances[2] = {KVE_CreateInstance(2, 2), KVE_CreateInstance(2, 2)};
    for (KVE_Instance* instance : instances) {
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(kve::Load(instance, file.c_str()), 1);
    }
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    kve::SetTransform(instances[1], scale);

    constexpr int kPoints = 96;
    const auto request = [](int i) {
        EvalRequest r{};
        r.point[0] = static_cast<float>(i % 7) * 0.37f - 1.0f;
        r.point[1] = static_cast<float>(i % 11) * 0.21f - 1.0f;
        r.point[2] = static_cast<float>(i) * 0.013f;
        r.normal[2] = 1.0f;
        r.incident[2] = -1.0f;
        r.frame = 1.0f;
        r.attribute = KVE_ATTR_COLOR;
        return r;
    };
    std::vector<EvalResult> expected[2];
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < kPoints; ++i) {
            const EvalRequest r = request(i);
            expected[k].push_back(kve::Evaluate(instances[k], &r, nullptr, 0));
        }
    }
    ASSERT_NE(expected[0][5].v[0], expected[1][5].v[0]) << "the instances must differ";

    std::atomic<int> bad{0};
    // One thread's share: every point of both instances in turn, from a
    // starting point of its own.
    const auto share = [&](int offset) {
        for (int n = 0; n < kPoints * 2; ++n) {
            const int i = (n / 2 + offset) % kPoints;
            const int k = n % 2;
            const EvalRequest r = request(i);
            const EvalResult got = kve::Evaluate(instances[k], &r, nullptr, 0);
            const EvalResult& want = expected[k][static_cast<size_t>(i)];
            if ((got.v[0] != want.v[0] || got.v[1] != want.v[1] || got.v[2] != want.v[2]) &&
                bad++ == 0) {
                ADD_FAILURE() << "instance " << k << " point " << i << ": " << got.v[0];
            }
        }
    };
    for (const int threads : {2, 3, 8}) {
        for (int call = 0; call < 4; ++call) {  // fresh threads for each call
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t) {
                pool.emplace_back(share, t * 13 + call);
            }
            for (std::thread& thread : pool) {
                thread.join();
            }
            for (KVE_Instance* instance : instances) {
                for (uint32_t slot = 0; slot < instance->cache.SlotCount(); ++slot) {
                    EXPECT_FALSE(instance->cache.SlotInUse(slot))
                        << threads << " threads, call " << call << ", slot " << slot;
                }
            }
        }
    }
    EXPECT_EQ(bad.load(), 0);
    for (KVE_Instance* instance : instances) {
        EXPECT_EQ(instance->cache.Sleepers(), 0u);
        KVE_DestroyInstance(instance);
    }
}

}  // namespace
