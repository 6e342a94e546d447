#pragma once

#include <cstddef>

#include "model/transform.h"
#include "values/vec3.h"

// The state of one evaluation, passed down the graph. Component plug-ins read
// it in place, so its layout is part of the plug-in interface.
struct SampleRecord {
    Vec3 point;         // the shading point
    Vec3 texturePoint;  // the point in the evaluating node's own space
    Vec3 normal;        // the surface normal
    float extraA = 0.0f;
    float extraB = 0.0f;
    Transform transform;  // the accumulated transform
};
static_assert(offsetof(SampleRecord, point) == 0);
static_assert(offsetof(SampleRecord, texturePoint) == 12);
static_assert(offsetof(SampleRecord, normal) == 24);
static_assert(offsetof(SampleRecord, extraA) == 36);
static_assert(offsetof(SampleRecord, extraB) == 40);
static_assert(offsetof(SampleRecord, transform) == 44);
static_assert(offsetof(SampleRecord, transform) + offsetof(Transform, inverse) == 108);
static_assert(offsetof(SampleRecord, transform) + offsetof(Transform, stamp) == 172);
static_assert(sizeof(SampleRecord) == 176);
