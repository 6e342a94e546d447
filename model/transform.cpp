/*
 * Keeps a matrix, its inverse and a change stamp in step. Changes to the forward matrix go through
 * SetForward or Multiply, which end by drawing a new stamp from the one atomic counter that all
 * transforms share. The inverse comes from InvertMatrix by way of RecomputeInverse, which falls
 * back to the identity.
 */
#include "model/transform.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Stamps only need to differ between changes; relaxed ordering is enough and
// keeps concurrent set-up calls free of data races.
std::atomic<uint32_t> g_stampCounter{1};

}  // namespace

const float* Transform::Identity() {
    return kIdentity;
}

uint32_t Transform::NextStamp() {
    // The value before the add is returned, so stamps start at 1, and 0 does not appear until the
    // 32-bit counter wraps.
    return g_stampCounter.fetch_add(1, std::memory_order_relaxed);
}

Transform::Transform() : stamp(NextStamp()) {
    std::memcpy(forward, kIdentity, sizeof forward);
    std::memcpy(inverse, kIdentity, sizeof inverse);
}

void Transform::SetForward(const float matrix[16]) {
    std::memcpy(forward, matrix, sizeof forward);
    RecomputeInverse();
    Touch();
}

void Transform::RecomputeInverse() {
    if (!InvertMatrix(forward, inverse)) {
        std::memcpy(inverse, kIdentity, sizeof inverse);
    }
}

void Transform::Multiply(const Transform& t, bool recomputeInverse) {
    float product[16];
    // The product needs its own buffer because forward is still being read. With a shift of 1 in x
    // here and a scale of 2 in t, forward[3] becomes 2 * 1 = 2: shifted first, then scaled.
    MultiplyMatrices(t.forward, forward, product);
    std::memcpy(forward, product, sizeof forward);
    // Without the recompute, inverse still belongs to the old forward matrix, and ApplyInverse
    // does not undo Apply until RecomputeInverse runs.
    if (recomputeInverse) {
        RecomputeInverse();
    }
    Touch();
}

void MultiplyMatrices(const float a[16], const float b[16], float c[16]) {
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[r * 4 + k] * b[k * 4 + col];
            }
            c[r * 4 + col] = sum;
        }
    }
}

bool InvertMatrix(const float m[16], float out[16]) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r * 4 + c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        // Each pivot is tested, not the determinant: a uniform scale of 1e-12 has determinant
        // 1e-36 and still inverts.
        if (std::fabs(a[pivot][c]) < 1e-30) {
            return false;
        }
        if (pivot != c) {
            for (int k = 0; k < 8; ++k) {
                std::swap(a[c][k], a[pivot][k]);
            }
        }
        const double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k) {
            a[c][k] *= inv;
        }
        // Clearing the rows above the pivot as well as below leaves the identity on the left, so
        // no back substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r != c && a[r][c] != 0.0) {
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k) {
                    a[r][k] -= f * a[c][k];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r * 4 + c] = static_cast<float>(a[r][c + 4]);
        }
    }
    return true;
}
