// The noise of the Noise library's fBm without the engine around it: six
// octaves at the points plugin_texture_bench uses, so that the difference
// between the two is what the engine and the component add to a sample.

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <array>
#include <cstdint>
#include <vector>

#include "common/noise.h"

namespace {

// plugin_texture_bench's points.
const std::array<QMVec3, 1024>& Points() {
    static const auto points = [] {
        std::array<QMVec3, 1024> made{};
        uint32_t state = 12345u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f * 8.0f - 4.0f;
        };
        for (QMVec3& p : made) {
            p.x = next();
            p.y = next();
            p.z = next();
        }
        return made;
    }();
    return points;
}

void BM_FractalNoiseFbm6(benchmark::State& state) {
    qplug::FractalNoise noise;
    const qplug::Fractal f{6.0f, 2.0f, 0.5f, 0.0f};
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.Fbm(points[i++ & 1023], f, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FractalNoiseFbm6);

void BM_GradientNoise(benchmark::State& state) {
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qplug::GradientNoise(points[i++ & 1023], 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GradientNoise);

void BM_FractalNoiseFbmVector6(benchmark::State& state) {
    qplug::FractalNoise noise;
    const qplug::Fractal f{6.0f, 2.0f, 0.5f, 0.0f};
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.FbmVector(points[i++ & 1023], f, 0));
    }
    state.SetItemsProcessed(3 * state.iterations());
}
BENCHMARK(BM_FractalNoiseFbmVector6);

// fBm of range(1) octaves on the range(0)th instruction set that this
// processor offers (the best first), named in the label.
void BM_FractalNoiseFbmOnTarget(benchmark::State& state) {
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    const auto index = static_cast<size_t>(state.range(0));
    if (index >= targets.size()) {
        state.SkipWithError("this processor offers fewer instruction sets");
        return;
    }
    hwy::SetSupportedTargetsForTest(targets[index]);
    qplug::FractalNoise noise;
    state.SetLabel(hwy::TargetName(targets[index]));
    const qplug::Fractal f{static_cast<float>(state.range(1)), 2.0f, 0.5f, 0.0f};
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.Fbm(points[i++ & 1023], f, 0));
    }
    hwy::SetSupportedTargetsForTest(0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FractalNoiseFbmOnTarget)->ArgsProduct({{0, 1, 2, 3}, {6, 16}});

}  // namespace
