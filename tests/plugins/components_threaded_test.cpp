/*
 * Evaluates six library components at 400 points on one master instance, then repeats the work on
 * eight clones in parallel and compares the colours. The master supplies the expected values and
 * is the source of the clones, so its link and sample size are set before either step. Threads
 * share the point and expected lists read-only, while each has its own clone and its own mismatch
 * counter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "tests/plugins/plugin_fixture.h"

namespace {

struct Subject {
    const char* library;
    const char* className;
    const char* component;
};

// Every rendering thread evaluates its own clone of a node; each must give
// exactly what one thread alone gives, on every point, however the threads
// interleave.
TEST(ComponentsThreaded, ClonesOnManyThreadsAnswerAsOneThreadDoes) {
    const Subject subjects[] = {
        {"quintrel_noise.dll", "Noise", "Ridged"},
        {"quintrel_noise.dll", "Noise", "Cellular"},
        {"quintrel_patterns.dll", "Patterns", "Bricks"},
        {"quintrel_patterns.dll", "Patterns", "Marble"},
        {"quintrel_color.dll", "Color", "Adjust"},
        {"quintrel_space.dll", "Space", "Warp"},
    };
    std::vector<QMVec3> points;
    for (int i = 0; i < 400; ++i) {
        points.push_back({i * 0.031f - 6.0f, i * 0.017f, i * -0.023f});
    }
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.component);
        mock::Instance master(plugtest::Plugin(s.library), s.className, s.component,
                              QM_OUTPUT_COLOR);
        // Only some subjects may have this control, and linking a missing one would record a test
        // failure, hence the lookup first.
        if (master.node().Find("Input")) {
            master.Link("Input", [](const QMSampleRecord& r) {
                return QMColor{0.5f + 0.1f * std::sin(r.point.x), 0.3f, 0.2f};
            });
        }
        master.node().sampleSize = 0.01f;
        std::vector<QMColor> expected;
        for (QMVec3 p : points) {
            expected.push_back(master.Evaluate(p));
        }
        constexpr int kThreads = 8;
        // Clones are made before any thread starts, because creating an instance toggles a global
        // flag in the mock host.
        std::vector<std::unique_ptr<mock::Instance>> clones;
        for (int t = 0; t < kThreads; ++t) {
            clones.push_back(master.Clone());
        }
        std::vector<int> mismatches(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 20; ++round) {
                    for (size_t i = 0; i < points.size(); ++i) {
                        // Each thread starts 37 points further on, so thread 2 begins at point 74
                        // and the threads are spread over different points.
                        const QMColor c = clones[t]->Evaluate(points[(i + t * 37) % points.size()]);
                        const QMColor& e = expected[(i + t * 37) % points.size()];
                        // The comparison is exact, with no tolerance, and adds one per differing
                        // colour.
                        mismatches[t] += c.r != e.r || c.g != e.g || c.b != e.b;
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    }
}

}  // namespace
