#pragma once

#include <cmath>

// Small double-precision geometry for the render host. The host keeps its
// own maths so that the renderer stand-in shares no code with the library
// it drives.
namespace host {

struct HostVec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline HostVec3 operator+(HostVec3 a, HostVec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline HostVec3 operator-(HostVec3 a, HostVec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline HostVec3 operator*(HostVec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double DotProduct(HostVec3 a, HostVec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline HostVec3 CrossProduct(HostVec3 a, HostVec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(HostVec3 a) {
    return std::sqrt(DotProduct(a, a));
}
inline HostVec3 Normalized(HostVec3 a) {
    const double length = std::sqrt(DotProduct(a, a));
    return length > 0.0 ? a * (1.0 / length) : a;
}

// Row-major affine 4x4 matrix acting on column vectors: p' = M p.
struct Mat4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}

inline Mat4 Translation(HostVec3 t) {
    Mat4 r;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

inline Mat4 UniformScaling(double s) {
    Mat4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = s;
    return r;
}

// Rotation by degrees about the Z axis (counter-clockwise seen from +Z).
inline Mat4 RotationZ(double degrees) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    Mat4 r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

inline HostVec3 TransformPoint(const Mat4& a, HostVec3 p) {
    return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
            a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
            a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]};
}

// Directions ignore the translation column.
inline HostVec3 TransformVector(const Mat4& a, HostVec3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

// Normals go through the transpose of the inverse.
inline HostVec3 TransformNormal(const Mat4& inverse, HostVec3 n) {
    return {inverse.m[0][0] * n.x + inverse.m[1][0] * n.y + inverse.m[2][0] * n.z,
            inverse.m[0][1] * n.x + inverse.m[1][1] * n.y + inverse.m[2][1] * n.z,
            inverse.m[0][2] * n.x + inverse.m[1][2] * n.y + inverse.m[2][2] * n.z};
}

// Inverse of an affine matrix (last row 0 0 0 1); a singular one gives the
// identity, so a degenerate node transform cannot poison a render with NaN.
inline Mat4 AffineInverse(const Mat4& a) {
    const double(&m)[4][4] = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    Mat4 r;
    if (!(std::fabs(determinant) > 1e-300)) {
        return r;
    }
    const double s = 1.0 / determinant;
    r.m[0][0] = c00 * s;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    r.m[1][0] = c01 * s;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
    r.m[2][0] = c02 * s;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
    for (int i = 0; i < 3; ++i) {
        r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
    }
    return r;
}

}  // namespace host
