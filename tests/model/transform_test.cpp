/*
 * Checks the stamp and matrix rules that transform caches rely on, and the small vector
 * operations. A stamp changes with each change of content and survives a copy, so equal stamps
 * mean equal matrices.
 */
#include "model/transform.h"

#include <gtest/gtest.h>

#include "values/vec3.h"

namespace {

TEST(TransformTest, EveryCreationAndChangeDrawsAFreshStamp) {
    Transform a;
    Transform b;
    EXPECT_NE(a.stamp, b.stamp);
    const uint32_t before = a.stamp;
    a.Touch();
    EXPECT_NE(a.stamp, before);
    Transform copy = a;  // a copy keeps the stamp: same content
    EXPECT_EQ(copy.stamp, a.stamp);
}

TEST(TransformTest, MultiplyAppliesTheArgumentAfterThis) {
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // Matrices are stored row by row, with the translation in elements 3, 7 and 11.
    const float shift[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Transform x;
    x.SetForward(scale);
    Transform t;
    t.SetForward(shift);
    const uint32_t before = x.stamp;
    x.Multiply(t, true);
    EXPECT_NE(x.stamp, before);
    const Vec3 mapped = x.Apply(Vec3{1, 0, 0});
    EXPECT_FLOAT_EQ(mapped.x, 3.0f);  // scaled first, then shifted
    // The inverse has to undo the steps in reverse: (3 - 1) / 2 = 1.
    const Vec3 back = x.ApplyInverse(mapped);
    EXPECT_NEAR(back.x, 1.0f, 1e-6);
}

TEST(Vec3Test, SmallOperations) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{4, 5, 6};
    EXPECT_EQ(-a, (Vec3{-1, -2, -3}));
    EXPECT_EQ(a + b, (Vec3{5, 7, 9}));
    EXPECT_EQ(b - a, (Vec3{3, 3, 3}));
    EXPECT_EQ(a * 2.0f, (Vec3{2, 4, 6}));
    EXPECT_EQ((Vec3{2, 4, 8}) / 2.0f, (Vec3{1, 2, 4}));
    EXPECT_FLOAT_EQ(Dot(a, b), 32.0f);
    EXPECT_EQ(Cross(a, b), (Vec3{-3, 6, -3}));
    // The zero vector stays zero instead of turning into NaN.
    EXPECT_EQ(Normalize(Vec3{}), (Vec3{}));
}

}  // namespace
