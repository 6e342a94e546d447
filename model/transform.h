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

    // The identity matrix.
    static const float* Identity();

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

    // p' = forward * (p, 1). Inline: every texture evaluation calls it.
    Vec3 Apply(const Vec3& p) const { return ApplyMatrix(forward, p); }
    // p' = inverse * (p, 1).
    Vec3 ApplyInverse(const Vec3& p) const { return ApplyMatrix(inverse, p); }

    static Vec3 ApplyMatrix(const float m[16], const Vec3& p) {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
};
static_assert(sizeof(Transform) == 132);

// The upper three rows of a forward matrix laid out by columns, so that a
// point is carried through with four-wide arithmetic. Each lane does the
// operations of Transform::Apply in the same order, so the result is the
// same to the bit.
struct alignas(16) PointColumns {
    float x[4];  // forward[0], [4], [8], and an unused lane
    float y[4];  // forward[1], [5], [9]
    float z[4];  // forward[2], [6], [10]
    float w[4];  // forward[3], [7], [11]: the translation

    PointColumns() : PointColumns(Transform::Identity()) {}
    explicit PointColumns(const float forward[16]) {
        for (int row = 0; row < 4; ++row) {
            const int r = row < 3 ? row : 2;  // the spare lane repeats row 2
            x[row] = forward[r * 4 + 0];
            y[row] = forward[r * 4 + 1];
            z[row] = forward[r * 4 + 2];
            w[row] = forward[r * 4 + 3];
        }
    }

    Vec3 Apply(const Vec3& p) const {
        float out[4];
        for (int i = 0; i < 4; ++i) {
            out[i] = x[i] * p.x + y[i] * p.y + z[i] * p.z + w[i];
        }
        return {out[0], out[1], out[2]};
    }
};

// c := a * b for row-major 4x4 matrices; c may alias neither input.
void MultiplyMatrices(const float a[16], const float b[16], float c[16]);

// Inverts a row-major 4x4 matrix; false (and out untouched) when singular.
bool InvertMatrix(const float m[16], float out[16]);
