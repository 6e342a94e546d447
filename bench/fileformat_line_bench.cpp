/*
 * Measures how fast texture text is scanned, in bytes per second, from a string held in memory so
 * that no disk access is timed. One benchmark reads every line and tests it for a word; the other
 * searches for a keyword placed at the very end.
 */
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "fileformat/line_reader.h"

namespace {

// A texture file's worth of typical lines, repeated to a few megabytes.
std::string MakeText(size_t bytes) {
    const std::string block =
        "    Texture 12 : Marble Color\n"
        "    {\n"
        "        ZephData: 0, 0, 250\n"
        "        Transform:\n"
        "            Trans_0              : 1, 0, 0, 0\n"
        "            Trans_1              : 0, 1, 0, 0\n"
        "            Trans_2              : 0, 0, 1, 0\n"
        "        Common:\n"
        "            Color                : Link_To 3 | Color\n"
        "            Scale                : 0.25\r\n"
        "            Mapping              : SPHERICAL_3D\n"
        "    }\n";
    std::string text;
    // The loop overshoots by less than one block, so this reservation is enough for the text to
    // grow without reallocating.
    text.reserve(bytes + block.size());
    while (text.size() < bytes) {
        text += block;
    }
    return text;
}

void BM_ReadLineMatchWord(benchmark::State& state) {
    const std::string text = MakeText(static_cast<size_t>(state.range(0)));
    std::istringstream in(text);
    char buffer[kLineBufferSize];
    int64_t matches = 0;
    for (auto _ : state) {
        // The previous pass ended with the stream in a failed state, in which seekg does nothing;
        // without clear() first, later iterations would read no lines.
        in.clear();
        in.seekg(0);
        while (ReadLine(in, buffer)) {
            matches += MatchWord(buffer, "Scale", 0) == 0 ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(matches);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLineMatchWord)->Arg(4 << 20);

void BM_FindKeyword(benchmark::State& state) {
    // The keyword stands on the last line: every search reads the whole text.
    const std::string text = MakeText(static_cast<size_t>(state.range(0))) + "Pitch: 0\n";
    std::istringstream in(text);
    for (auto _ : state) {
        char* line = nullptr;
        // Nothing here rewinds the stream, so the byte rate below relies on FindKeyword starting
        // from the beginning itself.
        benchmark::DoNotOptimize(FindKeyword(in, &line, "Pitch:", 3));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindKeyword)->Arg(1 << 20);

}  // namespace
