/*
 * Feeds surface samples to shaders, one by one where a shader has no block version of its own.
 */
#include "host/sample_shader.h"

namespace host {
namespace {

miVector ToMi(HostVec3 v) {
    return {static_cast<miScalar>(v.x), static_cast<miScalar>(v.y), static_cast<miScalar>(v.z)};
}

}  // namespace

void SampleShader::ShadeBlock(HostState* states, const ShadingSample* samples, int count,
                              float* out) const {
    const auto channels = static_cast<size_t>(ChannelCount());
    for (int i = 0; i < count; ++i) {
        // With 5 channels, sample 2 writes from out + 10.
        Shade(states[i], samples[i], out + static_cast<size_t>(i) * channels);
    }
}

// The camera is left untouched, so it must be set beforehand. worldToObject is passed on as a
// pointer, so its matrix has to stay alive through the shader call.
void FillState(HostState& hostState, const ShadingSample& sample, miFunction* shader) {
    hostState.rasterX = sample.rasterX;
    hostState.rasterY = sample.rasterY;
    hostState.rasterWidth = sample.rasterWidth;
    hostState.worldToObject = sample.worldToObject;
    hostState.hasUv = sample.hasUv;
    hostState.uv[0] = sample.uv[0];
    hostState.uv[1] = sample.uv[1];
    miState& state = hostState.state;
    state.point = ToMi(sample.point);
    state.normal = ToMi(sample.normal);
    state.dir = ToMi(sample.direction);
    state.shader = shader;
}

}  // namespace host
