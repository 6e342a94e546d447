/*
 * Brings either the shading point or the coordinate parameter into the space the record names. The
 * shading point goes through the point transforms, where translation counts. The coordinate goes
 * through the vector transforms, which leave translation out.
 */
#include "frontend/sample_point.h"

#include "frontend/parameter_eval.h"
#include "frontend/renderer_binding.h"

namespace frontend {

miVector ChooseSamplePoint(miState* state, const ParameterBlock* parameters,
                           const InstanceRecord& record) {
    // The transforms' results are not tested: a stub standing in for an absent renderer function
    // copies its input, so point then holds the untransformed value.
    miVector point{};
    if (record.useShadingPoint != 0) {
        const miVector& shading = state->point;
        switch (record.space) {
            case 1:
                PointToObject(state, &point, &shading);
                break;
            case 2:
                PointToWorld(state, &point, &shading);
                break;
            case 3:
                PointToCamera(state, &point, &shading);
                break;
            case 4:
                PointToRaster(state, &point, &shading);
                break;
            default:
                point = shading;
                break;
        }
        return point;
    }
    // Evaluated only on this path, so the coordinate parameter costs nothing when the shading
    // point is used.
    const miVector coordinate = EvaluateParameter(state, &parameters->coordinate);
    switch (record.space) {
        case 1:
            VectorToObject(state, &point, &coordinate);
            break;
        case 2:
            VectorToWorld(state, &point, &coordinate);
            break;
        case 3:
            VectorToCamera(state, &point, &coordinate);
            break;
        default:
            point = coordinate;
            break;
    }
    return point;
}

}  // namespace frontend
