#pragma once

#include <cmath>
#include <ostream>

// A point or a direction.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vec3&, const Vec3&) = default;

    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Division multiplies by the reciprocal, as the shading code expects.
    Vec3 operator/(float s) const { return *this * (1.0f / s); }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
};
// Three floats without padding; another member would break this size.
static_assert(sizeof(Vec3) == 12);

// How a failed test expectation shows a vector.
inline void PrintTo(const Vec3& v, std::ostream* out) {
    *out << "Vec3{" << v.x << ", " << v.y << ", " << v.z << "}";
}

inline float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The order of the arguments matters: x cross y gives (0, 0, 1), y cross x gives (0, 0, -1).
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}

// Zero-length vectors come back unchanged.
inline Vec3 Normalize(const Vec3& v) {
    // For (3, 4, 0) this is 5, giving about (0.6, 0.8, 0).
    const float len = Length(v);
    return len > 0.0f ? v / len : v;
}
