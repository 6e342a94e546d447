#pragma once

#include <cstdint>

#include "values/vec3.h"

// Row-major forward and inverse 4x4 matrices with a change stamp. Equal
// stamps mean an unchanged transform, which lets nodes cache combined
// transforms. Every creation or change draws a fresh stamp from one
// process-wide counter.
struct Transform {
    float forward[16];
    float inverse[16];
    uint32_t stamp;

    // The identity in both matrices, with a fresh stamp.
    Transform();

    // Returns the counter's current value and advances it by one.
    static uint32_t NextStamp();

    // Renews the stamp after a change made in place.
    void Touch() { stamp = NextStamp(); }

    // Sets the forward matrix, computes the inverse and renews the stamp.
    void SetForward(const float matrix[16]);

    // Recomputes the inverse from the forward matrix (without a new stamp).
    // A singular matrix leaves the identity as its inverse.
    void RecomputeInverse();

    // forward := t.forward * forward (t applied after this transform), the
    // inverse recomputed when asked, and a new stamp.
    void Multiply(const Transform& t, bool recomputeInverse);

    // p' = forward * (p, 1).
    Vec3 Apply(const Vec3& p) const;
    // p' = inverse * (p, 1).
    Vec3 ApplyInverse(const Vec3& p) const;
};
static_assert(sizeof(Transform) == 132);

// c := a * b for row-major 4x4 matrices; c may alias neither input.
void MultiplyMatrices(const float a[16], const float b[16], float c[16]);

// Inverts a row-major 4x4 matrix; false (and out untouched) when singular.
bool InvertMatrix(const float m[16], float out[16]);
