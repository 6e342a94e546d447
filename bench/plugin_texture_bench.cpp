// quintrel's own components evaluated through the engine (`Evaluate` on a
// loaded texture file), one thread:
// - six octaves of fBm from the Noise library, beside libnoise's Perlin
//   module with six octaves at the same points (when libnoise was found at
//   configure time; otherwise that benchmark reports that it is missing);
// - a one-node texture that answers a constant (Color Mix without links)
//   and chains of 2, 4 and 8 such nodes, each node's Color_A linked to the
//   next, so the cost of a further node is the slope between them.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/kve_interface.h"

#ifdef QUINTREL_HAVE_LIBNOISE
#include <libnoise/noise.h>
#endif

namespace {

constexpr const char* kHeader = R"(Torvelle Bench

Version: 2.50
Type: %s
Source: TEXTURE

{
)";
constexpr const char* kFooter = "}\n\nTrigger_Bank: 1, 1\n";

std::string Header(const char* type) {
    char text[128];
    std::snprintf(text, sizeof text, kHeader, type);
    return text;
}

std::string Node(const std::string& line, int32_t column, const std::string& controls) {
    return "    " + line + "\n    {\n        ZephData: " + std::to_string(column) +
           ", 0, 250\n        Transform:\n"
           "            Trans_0              : 1, 0, 0, 0\n"
           "            Trans_1              : 0, 1, 0, 0\n"
           "            Trans_2              : 0, 0, 1, 0\n"
           "        Common:\n" +
           controls + "    }\n";
}

std::string FbmTexture() {
    return Header("Percent") +
           Node("Noise 1 : fBm Percent", 0,
                "            Octaves              : 6\n"
                "            Lacunarity           : 2\n"
                "            Gain                 : 0.5\n") +
           kFooter;
}

// Node 1 is the root; node k links its Color_A to node k + 1; the last is
// plain.
std::string ChainTexture(int32_t nodes) {
    std::string text = Header("Color");
    for (int32_t k = 1; k <= nodes; ++k) {
        const std::string colorA = k < nodes ? "Link_To " + std::to_string(k + 1) + " | Color"
                                             : std::string("200, 100, 50");
        text += Node("Color " + std::to_string(k) + " : Mix Color", k - 1,
                     "            Color_A              : " + colorA +
                         "\n"
                         "            Color_B              : 20, 40, 60\n"
                         "            Amount               : 0.25\n");
    }
    return text + kFooter;
}

// The engine with the build's own component libraries, once per process.
bool StartEngine() {
    static const bool started = [] {
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        if (KVE_Initialize() == 0 || KVE_LoadComponents("C:/KVE/components/windows/") == 0) {
            return false;
        }
        KVE_RebuildCatalogue();
        return true;
    }();
    return started;
}

// One loaded instance per texture text for the whole run.
KVE_Instance* Loaded(const std::string& name, const std::string& text) {
    static std::map<std::string, KVE_Instance*> instances;
    if (auto found = instances.find(name); found != instances.end()) {
        return found->second;
    }
    KVE_Instance* instance = nullptr;
    if (StartEngine()) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("quintrel_bench_" + name + ".tdf");
        std::ofstream(path) << text;
        instance = KVE_CreateInstance(15, 2);
        if (instance != nullptr && kve::Load(instance, path.string().c_str()) == 0) {
            instance = nullptr;
        }
    }
    instances[name] = instance;
    return instance;
}

// The same 1024 points for every benchmark, spread over a few noise cells.
const std::array<std::array<float, 3>, 1024>& Points() {
    static const auto points = [] {
        std::array<std::array<float, 3>, 1024> made{};
        uint32_t state = 12345u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f * 8.0f - 4.0f;
        };
        for (auto& p : made) {
            p = {next(), next(), next()};
        }
        return made;
    }();
    return points;
}

void EvaluateLoop(benchmark::State& state, KVE_Instance* instance, int32_t attribute) {
    if (instance == nullptr) {
        state.SkipWithError("texture not loaded (are the component libraries built?)");
        return;
    }
    EvalRequest request{};
    request.normal[2] = 1.0f;
    request.incident[2] = -1.0f;
    request.frame = 1.0f;
    request.attribute = attribute;
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ & 1023];
        request.point[0] = p[0];
        request.point[1] = p[1];
        request.point[2] = p[2];
        benchmark::DoNotOptimize(kve::Evaluate(instance, &request, nullptr, 0));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QuintrelFbm6(benchmark::State& state) {
    EvaluateLoop(state, Loaded("fbm", FbmTexture()), 1);
}
BENCHMARK(BM_QuintrelFbm6);

void BM_LibnoisePerlin6(benchmark::State& state) {
#ifdef QUINTREL_HAVE_LIBNOISE
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(6);
    perlin.SetFrequency(1.0);
    perlin.SetLacunarity(2.0);
    perlin.SetPersistence(0.5);
    const auto& points = Points();
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ & 1023];
        benchmark::DoNotOptimize(perlin.GetValue(p[0], p[1], p[2]));
    }
    state.SetItemsProcessed(state.iterations());
#else
    state.SkipWithError(
        "libnoise was not found when the benchmarks were configured "
        "(Debian package libnoise-dev)");
#endif
}
BENCHMARK(BM_LibnoisePerlin6);

void BM_ConstantChain(benchmark::State& state) {
    const auto nodes = static_cast<int32_t>(state.range(0));
    EvaluateLoop(state, Loaded("chain" + std::to_string(nodes), ChainTexture(nodes)), 0);
}
BENCHMARK(BM_ConstantChain)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
