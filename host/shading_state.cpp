/*
 * Turns a surface hit and its ray into the state for one shader call, leaving the camera and the
 * choice of function to the caller.
 */
#include "host/shading_state.h"

namespace host {
namespace {

miVector ToMiVector(HostVec3 v) {
    return {static_cast<miScalar>(v.x), static_cast<miScalar>(v.y), static_cast<miScalar>(v.z)};
}

}  // namespace

void FillShadingState(const ShadingHit& hit, HostVec3 direction, double rasterX, double rasterY,
                      int rasterWidth, miFunction* function, HostState& hostState) {
    HostVec3 normal = hit.normal;
    // The direction runs along the ray, so a positive product means the normal points away from
    // the viewer. Only the local copy is flipped.
    if (DotProduct(normal, direction) > 0.0) {
        normal = normal * -1.0;
    }
    miState& state = hostState.state;
    state.point = ToMiVector(hit.point);
    state.normal = ToMiVector(normal);
    state.dir = ToMiVector(direction);
    state.shader = function;
    hostState.worldToObject = hit.worldToObject;
    hostState.rasterX = rasterX;
    hostState.rasterY = rasterY;
    hostState.rasterWidth = rasterWidth;
    hostState.hasUv = hit.hasUv;
    hostState.uv[0] = hit.uv[0];
    hostState.uv[1] = hit.uv[1];
}

}  // namespace host
