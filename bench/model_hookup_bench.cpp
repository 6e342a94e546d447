// Reading a holder: its own value against a value pulled through a generic
// hookup.

#include <benchmark/benchmark.h>

#include "model/dataflow.h"
#include "tests/support/test_producer.h"

namespace {

void BM_UnlinkedFloatRead(benchmark::State& state) {
    DFfloat holder(3.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(holder.GetFloat());
    }
}
BENCHMARK(BM_UnlinkedFloatRead);

void BM_LinkedFloatRead(benchmark::State& state) {
    quintrel_test::TestProducer producer;
    producer.floats[0] = 3.0f;
    DFfloat holder;
    if (holder.Link(&producer, 0, nullptr) != 0) {
        state.SkipWithError("link failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(holder.GetFloat());
    }
}
BENCHMARK(BM_LinkedFloatRead);

}  // namespace
