// The bump normal of a texture whose bump height is cheap: the cost of the
// three height samples and the frame around them.

#include <benchmark/benchmark.h>

#include "model/qm_texture.h"

namespace {

class CheapBump : public QMTexture {
  public:
    CheapBump() : QMTexture(KVE_BUMP, kSourceTexture) {}
    float EvaluateBump(SampleRecord* sample) override { return 0.1f * sample->point.x; }
};

void BM_EvaluateNormal(benchmark::State& state) {
    CheapBump node;
    SampleRecord sample;
    sample.point = {0.5f, 0.25f, 0.0f};
    sample.normal = {0.0f, 0.6f, 0.8f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(node.EvaluateNormal(&sample, 0.01f, 1.0f));
    }
}
BENCHMARK(BM_EvaluateNormal);

}  // namespace
