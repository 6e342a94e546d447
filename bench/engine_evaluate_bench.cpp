// Evaluate through the engine interface on loaded textures: a one-node
// shaded texture (the built-in shader alone) and the demo sphere, whose root
// reads the lit colour of a second shader. Single thread, then one shared
// instance sampled from 1, 2, 4 and 8 threads.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/kve_interface.h"

namespace {

// The built-in shader alone, at the root: the lit colour.
constexpr const char* kOneNode = R"(Torvelle One Shader

Version: 2.50
Type: Shaded
Source: SHADER

{
    Shader 1 : Torvelle_Shader Color
    {
        ZephData: 0, 0, 250
        Transform:
            Trans_0              : 1, 0, 0, 0
            Trans_1              : 0, 1, 0, 0
            Trans_2              : 0, 0, 1, 0
        Color:
            Light1_Color         : 255, 245, 230
            Light1_Rise          : 0.02
            Light1_Rotate        : 0.875
            Light2_Color         : 90, 90, 110
            Light2_Rise          : 0.02
            Light2_Rotate        : 0.4
            Surface_Color        : 230, 120, 40
            Diffuse_Level        : 0.85
            Diffuse_Function     : 0.25
            Luminosity           : 0.05
            Specular_Level       : 0.6
            Specular_Function    : 0.5
            Glossiness           : 0.45
            Metal_Highlight      : 0.2
            Anisotropy           : 0
            Anisotropic_Direction : 0
            Reflectivity         : 0
            Environment          : 0, 0, 0
            Transparency         : 0
            Refraction           : 1
            Clear_Coat_Level     : 0
            Clear_Coat_Glossiness : 0.5
            Clear_Coat_Thickness : 0
            Clear_Coat_Smoothing : 0.5
            Surface_Bump         : 0
            Alpha                : 1
    }
}

Trigger_Bank: 1, 1
)";

// One instance per texture for the whole run, with more slots than threads.
KVE_Instance* LoadedInstance(const std::string& path) {
    // 15 workers give 16 slots, one more than the workers, against at most 8 sampling threads.
    KVE_Instance* instance = KVE_CreateInstance(15, 2);
    if (instance == nullptr || kve::Load(instance, path.c_str()) == 0) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return nullptr;
    }
    return instance;
}

KVE_Instance* OneNode() {
    // The static is initialised once even when several benchmark threads arrive together: one
    // loads while the others wait, then all share the instance. A null result is kept too, so a
    // failed load is not tried again.
    static KVE_Instance* instance = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "quintrel_bench_one_shader.tdf";
        // The file is closed at the end of this statement, before the load opens it.
        std::ofstream(path) << kOneNode;
        return LoadedInstance(path.string());
    }();
    return instance;
}

KVE_Instance* Demo() {
    static KVE_Instance* instance =
        LoadedInstance(std::string(QUINTREL_SOURCE_DIR) + "/examples/demo.tdf");
    return instance;
}

// Runs once in each benchmark thread, all of them on the same instance. The request is local, so
// the threads share no input.
void Sample(benchmark::State& state, KVE_Instance* instance) {
    if (instance == nullptr) {
        state.SkipWithError("texture not loaded");
        return;
    }
    // The braces zero every field that is not set below.
    EvalRequest request{};
    // Each thread samples its own point: thread 0 at x = 0.25, thread 3 at x = 0.28.
    request.point[0] = 0.25f + 0.01f * static_cast<float>(state.thread_index());
    // The normal is very nearly of unit length (0.36 + 0.36 + 0.2809 = 1.0009), and its dot
    // product with the incident direction is -0.53, so the ray meets the front of the surface.
    request.normal[0] = -0.6f;
    request.normal[1] = 0.6f;
    request.normal[2] = 0.53f;
    request.incident[2] = -1.0f;
    request.attribute = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kve::Evaluate(instance, &request, nullptr, 0));
    }
    // Each thread reports its own iterations, and the library adds them up over the threads.
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateOneShader(benchmark::State& state) {
    Sample(state, OneNode());
}
BENCHMARK(BM_EvaluateOneShader);
// Wall-clock time makes items per second show how throughput changes as threads are added; the
// one-thread run is the baseline for the others.
BENCHMARK(BM_EvaluateOneShader)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_EvaluateDemo(benchmark::State& state) {
    Sample(state, Demo());
}
BENCHMARK(BM_EvaluateDemo);
BENCHMARK(BM_EvaluateDemo)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
