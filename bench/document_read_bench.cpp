// Reading whole texture files of many nodes: the time per node should not
// grow with the size of the file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "components/component_registry.h"
#include "document/torvelle.h"
#include "engine/kve_interface.h"
#include "fileformat/message_list.h"

namespace {

// Chains of 100 shaders, each taking its surface colour from the next one
// (a file may not link deeper than kMaxLinkDepth).
std::string ChainFile(int nodes) {
    std::ostringstream file;
    // All the information keywords are written, because the reader looks for a missing one through
    // the whole file, and that search would make the time per node depend on the file's size.
    file << "Torvelle Chain\n\nVersion: 2.50\nAuthor: bench\n\n// Generated. \n\n"
            "Pref_Map: Planar\nRep_Frame: 1\nType: Shaded\nSource: SHADER\n"
            "Aspect_Width: 10\nAspect_Height: 10\nScale: 1\nUnit_Scale: Inches\n"
            "Heading: 0\nPitch: 0\nModified: 01/01/2000\nSearch:\n\n{\n";
    for (int id = 1; id <= nodes; ++id) {
        // Node 1 alone gets "0, 0"; each later node gets 1 and its own id, so no two nodes carry
        // the same pair. Node 7, for example, writes "1, 7, 250".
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
        // Every hundredth node and the last one hold a plain colour, which ends their chain. With
        // 1000 nodes, 1 links to 2 and so on up to 100, which links to nothing, giving ten
        // separate chains of 99 links. The test against nodes keeps the last node from naming an
        // id that is not in the file.
        if (id < nodes && id % 100 != 0) {
            file << "            Surface_Color        : Link_To " << id + 1 << " | Color\n";
        } else {
            file << "            Surface_Color        : 63, 146, 237\n";
        }
        for (const char* name :
             {"Diffuse_Level", "Diffuse_Function", "Luminosity", "Specular_Level",
              "Specular_Function", "Glossiness", "Metal_Highlight", "Anisotropy",
              "Anisotropic_Direction", "Reflectivity"}) {
            file << "            " << name << " : 0.5\n";
        }
        file << "            Environment : 0, 0, 0\n";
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

// Writes the generated file once, then reads it into a fresh document in each iteration. Opening
// the stream and destroying the document happen inside the loop body, so both are part of the
// measured time.
void BM_ReadDocumentFile(benchmark::State& state) {
    // The engine's start-up installs the factory that makes the built-in
    // shader: without it no node of the file can be made.
    static const bool started = KVE_Initialize() != 0;
    if (!started) {
        state.SkipWithError("engine did not start");
        return;
    }
    // Both calls stand before the loop so that any set-up on first use stays out of the measured
    // time.
    MessageList::EnsureShared();
    ComponentRegistry::Shared();
    const int nodes = static_cast<int>(state.range(0));
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("quintrel_bench_" + std::to_string(nodes) + ".tdf");
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the first read.
    std::ofstream(path) << ChainFile(nodes);
    for (auto _ : state) {
        std::ifstream stream(path);
        Torvelle document;
        const int32_t status = document.Read(stream, DocumentMode::kAll);
        if (status != 0) {
            // Leaving by break rather than return lets the temporary file still be removed below.
            state.SkipWithError("the generated file did not read cleanly");
            break;
        }
        benchmark::DoNotOptimize(document.FindRoot());
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * nodes);
    // The rate is nodes times iterations over the elapsed time, and kInvert turns it into seconds
    // per node: 1000 nodes read in 5 ms show as 5u.
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(nodes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadDocumentFile)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
