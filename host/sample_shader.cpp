#include "host/sample_shader.h"

namespace host {
namespace {

miVector ToMi(HostVec3 v) {
    return {static_cast<miScalar>(v.x), static_cast<miScalar>(v.y), static_cast<miScalar>(v.z)};
}

}  // namespace

void FillState(HostState& hostState, const ShadingSample& sample, miFunction* shader) {
    hostState.rasterX = sample.rasterX;
    hostState.rasterY = sample.rasterY;
    miState& state = hostState.state;
    state.point = ToMi(sample.point);
    state.normal = ToMi(sample.normal);
    state.dir = ToMi(sample.direction);
    state.shader = shader;
}

}  // namespace host
