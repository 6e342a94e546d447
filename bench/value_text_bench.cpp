/*
 * Times the reading and writing of single control lines: a decimal, a colour, a row of four
 * numbers and a mapping word. The read benchmarks parse a constant line over and over into a local
 * variable. The write benchmarks hand a small lambda to one shared loop, which owns the output
 * stream and keeps it from growing. Both report lines per second through the items-processed
 * count.
 */
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "fileformat/value_text.h"

namespace {

// The label in each of these lines has to agree with the name its benchmark passes to the reader.
const char* const kDecimalLine = "            Scale                : 0.333333";
const char* const kColorLine = "            Color                : 63, 146, 237";
const char* const kRowLine =
    "            Trans_0              : 0.7071067691, -0.7071067691, 0, 12.5";
const char* const kWordLine = "            Mapping              : CYLINDRICAL_3D";

void BM_ReadDecimal(benchmark::State& state) {
    float value = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadDecimal(kDecimalLine, "Scale", &value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadDecimal);

void BM_ReadColor(benchmark::State& state) {
    ColorRGB value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadColor(kColorLine, "Color", &value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadColor);

void BM_ReadFourNumbers(benchmark::State& state) {
    float value[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadFourNumbers(kRowLine, "Trans_0", value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadFourNumbers);

void BM_ReadMapping(benchmark::State& state) {
    int32_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadMapping(kWordLine, "Mapping", &value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMapping);

// Writers go to a string stream that is emptied every 4096 lines.
template <class Write>
void RunWriter(benchmark::State& state, Write write) {
    // One stream serves the whole run, so its construction is not part of the cost per line.
    std::ostringstream out;
    int64_t lines = 0;
    for (auto _ : state) {
        write(out);
        // The mask is zero at 4096, 8192 and so on. Emptying there bounds the memory used, and the
        // cost of doing it is spread over 4096 writes.
        if ((++lines & 4095) == 0) {
            out.str(std::string());
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WriteDecimal(benchmark::State& state) {
    RunWriter(state, [](std::ostream& out) { WriteDecimal(out, "Scale", 0.333333f); });
}
BENCHMARK(BM_WriteDecimal);

void BM_WriteColor(benchmark::State& state) {
    const ColorRGB color{63.0f, 146.0f, 237.0f};
    RunWriter(state, [&](std::ostream& out) { WriteColor(out, "Color", color); });
}
BENCHMARK(BM_WriteColor);

void BM_WriteFourNumbers(benchmark::State& state) {
    // The same row as kRowLine, given as floats.
    const float row[4] = {0.70710677f, -0.70710677f, 0.0f, 12.5f};
    RunWriter(state, [&](std::ostream& out) { WriteFourNumbers(out, "Trans_0", row); });
}
BENCHMARK(BM_WriteFourNumbers);

void BM_WriteMapping(benchmark::State& state) {
    RunWriter(state, [](std::ostream& out) { WriteMapping(out, "Mapping", 4); });
}
BENCHMARK(BM_WriteMapping);

}  // namespace
