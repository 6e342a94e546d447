#pragma once

#include <cstddef>

#include "model/transform.h"
#include "values/vec3.h"

// The state of one evaluation, passed down the graph: everything a node
// needs to know about the sample it is evaluated at. Component plug-ins read
// it in place, so its layout is part of the plug-in interface; the fields
// after the transform came later and are appended so that the older ones
// keep their offsets.
//
// The engine writes every field but texturePoint and transform from the
// renderer's request; each node takes its consumer's record as its own and
// writes texturePoint and transform before it evaluates. The defaults are
// what a node evaluated on its own, outside the engine, sees.
struct SampleRecord {
    Vec3 point;         // the shading point
    Vec3 texturePoint;  // the point in the evaluating node's own space
    Vec3 normal;        // the surface normal
    float extraA = 0.0f;
    float extraB = 0.0f;
    Transform transform;  // the accumulated transform
    float frame = 0.0f;   // the frame being rendered; triggers ramp by it
    float sampleSize = 0.0f;
    Vec3 incident{0.0f, 0.0f, 1.0f};  // the viewing direction
    float cameraDistance = 0.5f;      // a fraction, 0 to 1
};
static_assert(offsetof(SampleRecord, point) == 0);
static_assert(offsetof(SampleRecord, texturePoint) == 12);
static_assert(offsetof(SampleRecord, normal) == 24);
static_assert(offsetof(SampleRecord, extraA) == 36);
static_assert(offsetof(SampleRecord, extraB) == 40);
static_assert(offsetof(SampleRecord, transform) == 44);
static_assert(offsetof(SampleRecord, transform) + offsetof(Transform, inverse) == 108);
static_assert(offsetof(SampleRecord, transform) + offsetof(Transform, stamp) == 172);
static_assert(offsetof(SampleRecord, frame) == 176);
static_assert(offsetof(SampleRecord, sampleSize) == 180);
static_assert(offsetof(SampleRecord, incident) == 184);
static_assert(offsetof(SampleRecord, cameraDistance) == 196);
static_assert(sizeof(SampleRecord) == 200);
