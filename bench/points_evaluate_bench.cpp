// The C++ side of the Python module's benchmark: 1,000,000 points of
// examples/marble.tdf evaluated straight through the engine interface, the
// points split evenly over 1, 4 and 8 threads of one instance: one Evaluate
// call per point, and EvaluateBlock over 64 points at a time. The Python
// module's evaluate() does the same work from a NumPy array
// (bench/python_evaluate_bench.py compares the two).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/kve_interface.h"
#include "scatter_points.h"

namespace {

constexpr size_t kPoints = 1000000;

// The static local makes the first call do the loading and later calls return the same instance. A
// failed create or load ends the process, so callers never see a null pointer.
KVE_Instance* Marble() {
    static KVE_Instance* instance = [] {
        // Overwrite is 0, so a value already in the environment wins over the build's directory.
        // It is set ahead of the engine calls below.
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 0);
        KVE_Initialize();
        KVE_LoadComponents("C:/KVE/components/windows/");
        KVE_RebuildCatalogue();
        KVE_Instance* made = KVE_CreateInstance(16, 2);
        const char* path = QUINTREL_SOURCE_DIR "/examples/marble.tdf";
        if (made == nullptr || kve::Load(made, path) == 0) {
            std::fprintf(stderr, "cannot load %s\n", path);
            std::exit(1);
        }
        return made;
    }();
    return instance;
}

// Handles the half-open range [begin, end) and writes only those rows of out. The request is
// local, so threads with disjoint ranges share no written memory here and need no lock around out.
void EvaluateShare(KVE_Instance* instance, const float* points, size_t begin, size_t end,
                   float* out) {
    EvalRequest request{};
    request.frame = 1.0f;
    request.attribute = KVE_ATTR_COLOR;
    request.normal[2] = 1.0f;
    request.incident[2] = -1.0f;
    // Frame, attribute and the two vectors stay as set above; only the point changes from sample
    // to sample.
    for (size_t i = begin; i < end; ++i) {
        request.point[0] = points[i * 3 + 0];
        request.point[1] = points[i * 3 + 1];
        request.point[2] = points[i * 3 + 2];
        const EvalResult result = kve::Evaluate(instance, &request, nullptr, 0);
        out[i * 4 + 0] = result.v[0];
        out[i * 4 + 1] = result.v[1];
        out[i * 4 + 2] = result.v[2];
        out[i * 4 + 3] = 1.0f;
    }
}

// Takes the same parameters as EvaluateShare and fills the same rows, so MillionPoints can run
// either one.
void EvaluateShareInBlocks(KVE_Instance* instance, const float* points, size_t begin, size_t end,
                           float* out) {
    EvalBlock block{};
    block.attribute = KVE_ATTR_COLOR;
    // Fills every lane once, up to the maximum, so the loop below rewrites only points and count,
    // however many lanes a block uses.
    for (int32_t k = 0; k < kMaxBlockSamples; ++k) {
        block.frame[k] = 1.0f;
        block.normalZ[k] = 1.0f;
        block.incidentZ[k] = -1.0f;
    }
    EvalResult results[kMaxBlockSamples];
    for (size_t first = begin; first < end; first += kMaxBlockSamples) {
        // The last block may be short: with 4 threads a share is 250000 points, which at 64 per
        // block gives 3906 full blocks and one of 16.
        block.count = static_cast<int32_t>(std::min<size_t>(kMaxBlockSamples, end - first));
        for (int32_t k = 0; k < block.count; ++k) {
            const float* p = points + (first + static_cast<size_t>(k)) * 3;
            block.pointX[k] = p[0];
            block.pointY[k] = p[1];
            block.pointZ[k] = p[2];
        }
        kve::EvaluateBlock(instance, &block, nullptr, 0, results);
        for (int32_t k = 0; k < block.count; ++k) {
            float* row = out + (first + static_cast<size_t>(k)) * 4;
            row[0] = results[k].v[0];
            row[1] = results[k].v[1];
            row[2] = results[k].v[2];
            row[3] = 1.0f;
        }
    }
}

// Share is a compile-time function pointer, so both variants run the same set-up, split and
// timing.
template <auto Share>
void MillionPoints(benchmark::State& state) {
    // Loading and the point scatter happen before the timed loop and are not measured.
    KVE_Instance* instance = Marble();
    const std::vector<float> points = ScatterPoints(kPoints);
    std::vector<float> out(kPoints * 4);
    const auto threads = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t) {
            // Multiplying before dividing makes one share's end the next one's begin, with no gap
            // or overlap even when the division is not exact. For 8 threads, t = 3 gets 375000 to
            // 500000.
            pool.emplace_back(Share, instance, points.data(), kPoints * t / threads,
                              kPoints * (t + 1) / threads, out.data());
        }
        // A joinable std::thread must be joined before the vector destroys it, or the program
        // terminates. Starting and joining the threads is part of the measured time.
        for (std::thread& thread : pool) {
            thread.join();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}
void BM_EvaluateMillionPoints(benchmark::State& state) {
    MillionPoints<EvaluateShare>(state);
}
void BM_EvaluateMillionPointsInBlocks(benchmark::State& state) {
    MillionPoints<EvaluateShareInBlocks>(state);
}
// Real time is used because the work runs on the pool's threads while the benchmark's own thread
// mostly waits in join, so its CPU time would say little.
BENCHMARK(BM_EvaluateMillionPointsInBlocks)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EvaluateMillionPoints)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
