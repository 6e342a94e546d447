// The memory one slot's clone of a texture takes, from the allocator's own
// count of bytes in use (glibc mallinfo2: what was asked for plus the
// allocator's overhead per block):
// - per component node and per shader node: the clone of a chain of 17
//   nodes less the clone of a chain of 1, over 16 (Mix Color nodes, each
//   Color_A linked to the next; shader nodes, each Surface_Color linked to
//   the next);
// - the gallery's largest example (examples/planet.tdf, 15 nodes) on 16
//   workers: everything its instance holds once all 17 slots are cloned
//   (master copy, clones, records), and one clone of it.
// The figures are counters; the time is that of making one clone.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/kve_instance.h"
#include "engine/kve_interface.h"

namespace {

constexpr int32_t kWorkers = 16;

double BytesInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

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

std::string Header(const char* type, const char* source) {
    return std::string("Torvelle Bench\n\nVersion: 2.50\nType: ") + type + "\nSource: " + source +
           "\n\n{\n";
}
constexpr const char* kFooter = "}\n\nTrigger_Bank: 1, 1\n";

std::string NodeText(const std::string& line, int32_t column, const char* group,
                     const std::string& controls) {
    return "    " + line + "\n    {\n        ZephData: " + std::to_string(column) +
           ", 0, 250\n        Transform:\n"
           "            Trans_0              : 1, 0, 0, 0\n"
           "            Trans_1              : 0, 1, 0, 0\n"
           "            Trans_2              : 0, 0, 1, 0\n        " +
           group + ":\n" + controls + "    }\n";
}

std::string Link(int32_t k, int32_t nodes, const char* plain) {
    return k < nodes ? "Link_To " + std::to_string(k + 1) + " | Color" : std::string(plain);
}

std::string MixChain(int32_t nodes) {
    std::string text = Header("Color", "TEXTURE");
    for (int32_t k = 1; k <= nodes; ++k) {
        text += NodeText("Color " + std::to_string(k) + " : Mix Color", k - 1, "Common",
                         "            Color_A              : " + Link(k, nodes, "200, 100, 50") +
                             "\n            Color_B              : 20, 40, 60\n"
                             "            Amount               : 0.25\n");
    }
    return text + kFooter;
}

// The built-in shader's controls, in their order, after Surface_Color.
constexpr const char* kShaderControls = R"(            Diffuse_Level        : 0.85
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
)";

std::string ShaderChain(int32_t nodes) {
    std::string text = Header("Shaded", "SHADER");
    for (int32_t k = 1; k <= nodes; ++k) {
        text += NodeText("Shader " + std::to_string(k) + " : Torvelle_Shader Color", k - 1, "Color",
                         "            Light1_Color         : 255, 245, 230\n"
                         "            Light1_Rise          : 0.02\n"
                         "            Light1_Rotate        : 0.875\n"
                         "            Light2_Color         : 90, 90, 110\n"
                         "            Light2_Rise          : 0.02\n"
                         "            Light2_Rotate        : 0.4\n"
                         "            Surface_Color        : " +
                             Link(k, nodes, "230, 120, 40") + "\n" + kShaderControls);
    }
    return text + kFooter;
}

// A loaded instance with slots for kWorkers, or none.
KVE_Instance* LoadText(const std::string& name, const std::string& text) {
    if (!StartEngine()) {
        return nullptr;
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quintrel_bench_" + name + ".tdf");
    std::ofstream(path) << text;
    KVE_Instance* instance = KVE_CreateInstance(kWorkers, 2);
    if (instance != nullptr && kve::Load(instance, path.string().c_str()) == 0) {
        KVE_DestroyInstance(instance);
        return nullptr;
    }
    return instance;
}

// The bytes that cloning slot 1 adds (slot 0 is cloned by the load).
double CloneBytes(KVE_Instance* instance) {
    TextureCache& cache = instance->cache;
    cache.LockAll();
    const double before = BytesInUse();
    const bool cloned = cache.CloneTorvelle(1);
    const double after = BytesInUse();
    cache.UnlockAll();
    return cloned ? after - before : -1.0;
}

// Drops slot 1's clone again (every slot but 0, through a fresh load).
void Reload(KVE_Instance*& instance, const std::string& name, const std::string& text) {
    KVE_DestroyInstance(instance);
    instance = LoadText(name, text);
}

void PerNode(benchmark::State& state, const char* name, std::string (*chain)(int32_t)) {
    const std::string one = chain(1), many = chain(17);
    KVE_Instance* small = LoadText(std::string(name) + "1", one);
    KVE_Instance* large = LoadText(std::string(name) + "17", many);
    if (small == nullptr || large == nullptr) {
        state.SkipWithError("texture not loaded (are the component libraries built?)");
        return;
    }
    double smallBytes = 0.0, largeBytes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Reload(small, std::string(name) + "1", one);
        Reload(large, std::string(name) + "17", many);
        state.ResumeTiming();
        largeBytes = CloneBytes(large);
        state.PauseTiming();
        smallBytes = CloneBytes(small);
        state.ResumeTiming();
    }
    state.counters["clone_1_node_B"] = smallBytes;
    state.counters["clone_17_nodes_B"] = largeBytes;
    state.counters["per_node_B"] = (largeBytes - smallBytes) / 16.0;
    KVE_DestroyInstance(small);
    KVE_DestroyInstance(large);
}

void BM_CloneBytesPerComponentNode(benchmark::State& state) {
    PerNode(state, "mix_chain", MixChain);
}
BENCHMARK(BM_CloneBytesPerComponentNode)->Iterations(5);

void BM_CloneBytesPerShaderNode(benchmark::State& state) {
    PerNode(state, "shader_chain", ShaderChain);
}
BENCHMARK(BM_CloneBytesPerShaderNode)->Iterations(5);

void BM_LargestExampleOn16Workers(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("engine did not start");
        return;
    }
    const std::string path = std::string(QUINTREL_SOURCE_DIR) + "/examples/planet.tdf";
    double total = 0.0, clone = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = BytesInUse();
        KVE_Instance* instance = KVE_CreateInstance(kWorkers, 2);
        if (instance == nullptr || kve::Load(instance, path.c_str()) == 0) {
            state.SkipWithError("examples/planet.tdf not loaded");
            return;
        }
        state.ResumeTiming();
        clone = CloneBytes(instance);
        state.PauseTiming();
        TextureCache& cache = instance->cache;
        cache.LockAll();
        for (uint32_t slot = 2; slot < cache.SlotCount(); ++slot) {
            cache.CloneTorvelle(slot);
        }
        cache.UnlockAll();
        total = BytesInUse() - before;
        KVE_DestroyInstance(instance);
        state.ResumeTiming();
    }
    state.counters["slots"] = kWorkers + 1;
    state.counters["one_clone_B"] = clone;
    state.counters["instance_total_B"] = total;
}
BENCHMARK(BM_LargestExampleOn16Workers)->Iterations(5);

}  // namespace
