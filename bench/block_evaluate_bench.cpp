// kve::Evaluate sample by sample against kve::EvaluateBlock on the same
// points, one thread, in one run: a one-node texture (a Mix without links),
// chains of 2, 4 and 8 Mix nodes (the cost of a further node is the slope),
// and six octaves of fBm from the Noise library, beside libnoise's Perlin
// module with six octaves when libnoise was found at configure time. Every
// iteration evaluates the same 64 points, so items are samples.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/kve_interface.h"
#include "scatter_points.h"
#include "tests/support/texture_texts.h"

#ifdef QUINTREL_HAVE_LIBNOISE
#include <libnoise/noise.h>
#endif

namespace {

// The static lambda runs on the first call only, and later calls return the stored result, a
// failure included, so a failed start is not tried again.
bool StartEngine() {
    static const bool started = [] {
        // The final 1 makes setenv replace a value already in the environment. It is set ahead of
        // the first engine call.
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        if (KVE_Initialize() == 0 || KVE_LoadComponents("C:/KVE/components/windows/") == 0) {
            return false;
        }
        KVE_RebuildCatalogue();
        return true;
    }();
    return started;
}

// Caches by name alone: once a name is known, the text argument is ignored, so the name must carry
// whatever changes the text, as "chain4" does for four nodes. The per-sample and block benchmarks
// of one texture therefore share an instance.
KVE_Instance* Loaded(const std::string& name, const std::string& text) {
    static std::map<std::string, KVE_Instance*> instances;
    if (auto found = instances.find(name); found != instances.end()) {
        return found->second;
    }
    KVE_Instance* instance = nullptr;
    if (StartEngine()) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("quintrel_block_bench_" + name + ".tdf");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before kve::Load opens it.
        std::ofstream(path) << text;
        instance = KVE_CreateInstance(15, 2);
        if (instance != nullptr && kve::Load(instance, path.string().c_str()) == 0) {
            instance = nullptr;
        }
    }
    // Null is stored as well, so a texture that failed to load is reported as such by each later
    // benchmark without another attempt.
    instances[name] = instance;
    return instance;
}

// The requests both paths evaluate, one per point.
std::vector<EvalRequest> Requests(int32_t attribute) {
    // Coordinates lie in threes: point 2 takes elements 6, 7 and 8.
    const std::vector<float> points = ScatterPoints(kMaxBlockSamples);
    std::vector<EvalRequest> requests(kMaxBlockSamples);
    for (size_t i = 0; i < requests.size(); ++i) {
        EvalRequest& r = requests[i];
        r.point[0] = points[i * 3 + 0];
        r.point[1] = points[i * 3 + 1];
        r.point[2] = points[i * 3 + 2];
        r.normal[2] = 1.0f;
        r.incident[2] = -1.0f;
        r.frame = 1.0f;
        r.attribute = attribute;
    }
    return requests;
}

// Turns the per-point requests into one array per component. The list must not be empty, because
// the block has a single attribute and takes it from the first request; Requests gives all of them
// the same one.
EvalBlock BlockOf(const std::vector<EvalRequest>& requests) {
    EvalBlock block{};
    block.count = static_cast<int32_t>(requests.size());
    block.attribute = requests[0].attribute;
    for (size_t i = 0; i < requests.size(); ++i) {
        const EvalRequest& r = requests[i];
        block.pointX[i] = r.point[0];
        block.pointY[i] = r.point[1];
        block.pointZ[i] = r.point[2];
        // Only z is copied for normal and incident, matching what Requests sets. If Requests
        // starts to fill x or y, they must be copied here too, or the two paths would evaluate
        // different inputs.
        block.normalZ[i] = r.normal[2];
        block.incidentZ[i] = r.incident[2];
        block.frame[i] = r.frame;
    }
    return block;
}

void PerSample(benchmark::State& state, KVE_Instance* instance, int32_t attribute) {
    if (instance == nullptr) {
        state.SkipWithError("texture not loaded (are the component libraries built?)");
        return;
    }
    // Built ahead of the loop, so preparing the requests is not timed.
    const std::vector<EvalRequest> requests = Requests(attribute);
    for (auto _ : state) {
        for (const EvalRequest& request : requests) {
            benchmark::DoNotOptimize(kve::Evaluate(instance, &request, nullptr, 0));
        }
    }
    // One iteration counts as 64 items: 1,000 iterations report 64,000 samples, the same count as
    // in InBlocks, which makes the two rates comparable.
    state.SetItemsProcessed(state.iterations() * kMaxBlockSamples);
}

void InBlocks(benchmark::State& state, KVE_Instance* instance, int32_t attribute) {
    if (instance == nullptr) {
        state.SkipWithError("texture not loaded (are the component libraries built?)");
        return;
    }
    const EvalBlock block = BlockOf(Requests(attribute));
    EvalResult results[kMaxBlockSamples];
    for (auto _ : state) {
        kve::EvaluateBlock(instance, &block, nullptr, 0, results);
        // Marks the results as used, so that the compiler cannot drop the work that fills them.
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * kMaxBlockSamples);
}

KVE_Instance* Chain(benchmark::State& state) {
    const auto nodes = static_cast<int32_t>(state.range(0));
    return Loaded("chain" + std::to_string(nodes), texture_texts::ChainTexture(nodes));
}

KVE_Instance* Fbm6() {
    return Loaded("fbm6", texture_texts::FbmTexture(6));
}

void BM_MixChainPerSample(benchmark::State& state) {
    PerSample(state, Chain(state), KVE_ATTR_COLOR);
}
// Keep these lengths equal to those of BM_MixChainBlock, so that each has its counterpart. The
// cost of a further node is, for example, the time at 8 less the time at 4, over 4.
BENCHMARK(BM_MixChainPerSample)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

void BM_MixChainBlock(benchmark::State& state) {
    InBlocks(state, Chain(state), KVE_ATTR_COLOR);
}
BENCHMARK(BM_MixChainBlock)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

void BM_Fbm6PerSample(benchmark::State& state) {
    PerSample(state, Fbm6(), KVE_ATTR_PERCENT);
}
BENCHMARK(BM_Fbm6PerSample);

void BM_Fbm6Block(benchmark::State& state) {
    InBlocks(state, Fbm6(), KVE_ATTR_PERCENT);
}
BENCHMARK(BM_Fbm6Block);

void BM_LibnoisePerlin6(benchmark::State& state) {
#ifdef QUINTREL_HAVE_LIBNOISE
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(6);
    perlin.SetFrequency(1.0);
    perlin.SetLacunarity(2.0);
    perlin.SetPersistence(0.5);
    // The same scatter points as in Requests, so libnoise is measured at the positions the engine
    // evaluates.
    const std::vector<float> points = ScatterPoints(kMaxBlockSamples);
    for (auto _ : state) {
        for (size_t i = 0; i < kMaxBlockSamples; ++i) {
            benchmark::DoNotOptimize(
                perlin.GetValue(points[i * 3 + 0], points[i * 3 + 1], points[i * 3 + 2]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMaxBlockSamples);
#else
    // The benchmark stays registered without libnoise and shows up as skipped, with the reason.
    state.SkipWithError(
        "libnoise was not found when the benchmarks were configured "
        "(Debian package libnoise-dev)");
#endif
}
BENCHMARK(BM_LibnoisePerlin6);

}  // namespace
