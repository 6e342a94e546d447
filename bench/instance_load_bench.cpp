// Loading a texture file into an instance through the engine, as the
// renderer does at set-up: read, copy into the master and the first clone.
// Files of 100 to 10,000 shader nodes in a binary tree (each node's
// Surface_Color and Environment linked to two others), so that every node is
// reached from the root and no link runs deep; the time per node should not
// grow with the file. BM_LoadParts times the three steps of a load on their
// own: reading the file, copying the tree into the master's copy buffer, and
// pasting the first clone from there.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/torvelle.h"
#include "engine/kve_interface.h"

namespace {

std::string TreeFile(int nodes) {
    std::ostringstream file;
    // Every information keyword, as in a saved file: a missing one is looked
    // for through the whole file.
    file << "Torvelle Tree\n\nVersion: 2.50\nAuthor: bench\n\n// Generated. \n\n"
            "Pref_Map: Planar\nRep_Frame: 1\nType: Shaded\nSource: SHADER\n"
            "Aspect_Width: 10\nAspect_Height: 10\nScale: 1\nUnit_Scale: Inches\n"
            "Heading: 0\nPitch: 0\nModified: 01/01/2000\nSearch:\n\n{\n";
    auto colour = [&](const char* name, int child, const char* plain) {
        file << "            " << name << " : ";
        if (child <= nodes) {
            file << "Link_To " << child << " | Color\n";
        } else {
            file << plain << "\n";
        }
    };
    for (int id = 1; id <= nodes; ++id) {
        file << "    Shader " << id << " : Torvelle_Shader Color\n    {\n        ZephData: "
             << (id == 1 ? "0, 0" : "1, " + std::to_string(id)) << ", 250\n"
             << "        Transform:\n"
                "            Trans_0              : 1, 0, 0, 0\n"
                "            Trans_1              : 0, 1, 0, 0\n"
                "            Trans_2              : 0, 0, 1, 0\n"
                "        Color:\n"
                "            Light1_Color         : 255, 255, 255\n"
                "            Light1_Rise          : 0.5\n"
                "            Light1_Rotate        : 0.5\n"
                "            Light2_Color         : 0, 0, 0\n"
                "            Light2_Rise          : 0.5\n"
                "            Light2_Rotate        : 0.5\n";
        colour("Surface_Color", 2 * id, "63, 146, 237");
        for (const char* name :
             {"Diffuse_Level", "Diffuse_Function", "Luminosity", "Specular_Level",
              "Specular_Function", "Glossiness", "Metal_Highlight", "Anisotropy",
              "Anisotropic_Direction", "Reflectivity"}) {
            file << "            " << name << " : 0.5\n";
        }
        colour("Environment", 2 * id + 1, "0, 0, 0");
        for (const char* name :
             {"Transparency", "Refraction", "Clear_Coat_Level", "Clear_Coat_Glossiness",
              "Clear_Coat_Thickness", "Clear_Coat_Smoothing", "Surface_Bump", "Alpha"}) {
            file << "            " << name << " : 0.5\n";
        }
        file << "    }\n";
    }
    file << "}\n\nTrigger_Bank: 1, 1\n\nTweaker\n{\n}\n";
    return file.str();
}

bool StartEngine() {
    static const bool started = KVE_Initialize() != 0;
    return started;
}

void BM_LoadInstance(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("quintrel_bench_tree_" + std::to_string(nodes) + ".tdf");
    std::ofstream(path) << TreeFile(nodes);
    if (!StartEngine()) {
        state.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        KVE_Instance* instance = KVE_CreateInstance(16, 2);
        state.ResumeTiming();
        if (instance == nullptr || kve::Load(instance, path.string().c_str()) == 0) {
            state.SkipWithError("the generated file did not load");
            break;
        }
        state.PauseTiming();
        KVE_DestroyInstance(instance);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(nodes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadInstance)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same work as a load, step by step and without the engine's lock and
// records: the counters give each step's time per node.
void BM_LoadParts(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("quintrel_bench_parts_" + std::to_string(nodes) + ".tdf");
    std::ofstream(path) << TreeFile(nodes);
    if (!StartEngine()) {
        state.SkipWithError("engine did not start");
        return;
    }
    double read = 0.0;
    double copy = 0.0;
    double clone = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto document = std::make_unique<Torvelle>();
        std::ifstream stream(path);
        if (document->Read(stream, DocumentMode::kAll) != 0) {
            state.SkipWithError("the generated file did not read cleanly");
            break;
        }
        read += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        CopyBuffer buffer;
        if (Torvelle::CopySubtree(&buffer, document->FindRoot(), document.get()) != 0) {
            state.SkipWithError("the tree did not copy");
            break;
        }
        document.reset();
        copy += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        Torvelle first;
        ZephNode* pasted = nullptr;
        if (Torvelle::PasteSubtree(&buffer, &first, 0, &pasted) != 0 ||
            first.AppendSubtree(pasted) != 0) {
            state.SkipWithError("the first clone did not paste");
            break;
        }
        clone += SecondsSince(start);
        state.PauseTiming();
        first.DeleteAllNodes();
        buffer.Clear();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    const double perNode = 1e6 / (static_cast<double>(state.iterations()) * nodes);
    state.counters["read_us"] = read * perNode;
    state.counters["copy_us"] = copy * perNode;
    state.counters["clone_us"] = clone * perNode;
}
BENCHMARK(BM_LoadParts)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
