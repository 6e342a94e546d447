#pragma once

#include <gtest/gtest.h>

#include "values/vec3.h"

// Component by component, within what single-precision transforms keep.
inline void ExpectNear(const Vec3& actual, const Vec3& expected, double tolerance = 1e-5) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
