// Samples of one instance from many threads at once, including the first
// samples that switch a non-evaluable dynamic override off.

#include <atomic>
#include <thread>
#include <vector>

#include "tests/frontend/scripted_fixture.h"

namespace {

using ScriptedThreadedTest = ScriptedTest;

// Sets up one shaded instance with two connected overrides and samples it from eight threads, so
// that the first samples compete to switch the overrides off. The threads share the record, the
// parameters and the scripted engine, and report through an atomic counter that is checked after
// they are joined.
TEST_F(ScriptedThreadedTest, ConcurrentSamplesSwitchOverridesOffOnce) {
    script().kind = KVE_SHADED;
    script().tweaks = {{"Size", KVE_TWEAK_FLOAT, 0.0f, 0, {}},
                       {"Count", KVE_TWEAK_INTEGER, 0.0f, 0, {}}};
    // Makes results traceable: the first component is the sample's own x, or 22 for alpha, and the
    // second is the attribute number.
    script().evaluate = [](const EvalRequest& request) {
        const float first = request.attribute == 22 ? 22.0f : request.point[0];
        return EvalResult{{first, static_cast<float>(request.attribute), 0.0f}};
    };
    parameters()->source = 2;
    parameters()->alpha = 10;
    parameters()->useShadingPoint = 1;
    for (int slot = 0; slot < 2; ++slot) {
        parameters()->tweakEnable[slot] = 1;
    }
    parameters()->tweakName[0] = renderer().AddText("Size");
    parameters()->tweakName[1] = renderer().AddText("Count");
    const float size = 0.5f;
    const float count = 2.0f;
    call().Connect(&parameters()->tweakValue[0], &size);
    call().Connect(&parameters()->tweakValue[1], &count);
    SetUpInstance();
    ASSERT_EQ(record()->dynamicCount.load(), 2);

    constexpr int kThreads = 8;
    constexpr int kSamples = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own state, as the renderer gives it.
            miState state = *call().state();
            for (int s = 0; s < kSamples; ++s) {
                // Each x is unique, from 0 to 1599, and exact as a float, so a result mixed up
                // between threads is noticed.
                state.point = {static_cast<float>(t * kSamples + s), 0.0f, 0.0f};
                state.normal = {0.0f, 0.0f, 1.0f};
                miColor result{};
                if (quintrelMR(&result, &state, parameters()) != 1 || result.r != state.point.x ||
                    result.g != 0.0f || result.a != 22.0f || state.normal.y != 21.0f) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(record()->dynamicCount.load(), 0);
    // Color, Bump and alpha take one evaluation each: 8 * 200 * 3 = 4800.
    EXPECT_EQ(calls().evaluations.size(), static_cast<size_t>(kThreads * kSamples * 3));
    for (const auto& evaluation : calls().evaluations) {
        EXPECT_TRUE(evaluation.overrides.empty());
    }
}

}  // namespace
