#pragma once

// The point a sample is evaluated at, from the instance's useShadingPoint and
// space choices:
//   shading point, space 0        the intersection point as it is (internal)
//   shading point, space 1 to 4   through mi_point_to_object / _world / _camera / _raster
//   coordinate,    space 0 or 4   the coordinate parameter as it is
//   coordinate,    space 1 to 3   through mi_vector_to_object / _world / _camera
// Any other space counts as 0: the point or coordinate is used unchanged.

#include "frontend/instance_record.h"
#include "quintrel/mi_shader.h"

namespace frontend {

miVector ChooseSamplePoint(miState* state, const ParameterBlock* parameters,
                           const InstanceRecord& record);

}  // namespace frontend
