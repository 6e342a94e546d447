// The lit colour of a default shader: two lights, Phong highlight, diffuse,
// no linked inputs.

#include <benchmark/benchmark.h>

#include "shader/basic_shader.h"

namespace {

void BM_ShaderEvaluateColor(benchmark::State& state) {
    Tc_BasicShader shader;
    shader.incidentVector.SetVector({0.0f, 0.6f, 0.8f});
    SampleRecord sample;
    sample.point = {0.5f, 0.25f, 0.0f};
    sample.normal = {0.0f, -0.6f, -0.8f};  // facing light 1 and the eye
    for (auto _ : state) {
        benchmark::DoNotOptimize(shader.EvaluateColor(&sample));
    }
}
BENCHMARK(BM_ShaderEvaluateColor);

}  // namespace
