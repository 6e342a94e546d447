/*
 * Checks how a texture node places a sample and what it passes on to a copy. A sample brings a
 * point and an incoming transform; the node combines that with its own transform, caches the
 * result by stamp and derives the texture point, either through UpdateTexturePoint on the current
 * sample or through EnterSample in one call. Further tests tilt normals by sampling a bump height
 * at three points, and check the transform's control entry and its copying, down to the text form
 * it is written in.
 */
#include "model/qm_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "model/control_description.h"
#include "tests/model/texture_nodes.h"
#include "tests/support/vec3_near.h"

using quintrel_test::RampTexture;
using quintrel_test::SlopeBump;

namespace {

// One full turn in radians, so 0.25f * kTurn is a right angle, about 1.5708.
constexpr float kTurn = 6.2831855f;

TEST(QMTextureTransformTest, StepMatrices) {
    struct Case {
        const char* what;
        void (*build)(Transform*);
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {"quarter turn about x",
         [](Transform* t) {
             QMTexture::ApplyRotation(t, {1, 0, 0}, 0.25f * kTurn);
         },
         {0, 1, 0},
         {0, 0, 1}},
        {"quarter turn about z",
         [](Transform* t) {
             QMTexture::ApplyRotation(t, {0, 0, 1}, 0.25f * kTurn);
         },
         {1, 0, 0},
         {0, 1, 0}},
        {"unnormalised axis",
         [](Transform* t) {
             // The axis has length 5, yet the result must be a plain quarter turn taking z to x.
             // Used unnormalised, it would distort the matrix instead of only turning it.
             QMTexture::ApplyRotation(t, {0, 5, 0}, 0.25f * kTurn);
         },
         {0, 0, 1},
         {1, 0, 0}},
        {"scale before translate",
         [](Transform* t) {
             // Each step acts after those already in the transform: (1, 0, 0) is scaled to (2, 0,
             // 0), then moved to (3, 0, 0). The other order would give (4, 0, 0).
             QMTexture::ApplyScale(t, 2, 2, 2);
             QMTexture::ApplyTranslation(t, 1, 0, 0);
         },
         {1, 0, 0},
         {3, 0, 0}},
        {"scale per axis",
         [](Transform* t) { QMTexture::ApplyScale(t, 1, 3, 1); },
         {1, 1, 1},
         {1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform t;
        // Building a transform must change its stamp, because nodes decide by the stamp whether a
        // cached combination still holds. A step that kept the old stamp would leave stale
        // matrices in use.
        const uint32_t before = t.stamp;
        c.build(&t);
        EXPECT_NE(t.stamp, before);
        ExpectNear(t.Apply(c.in), c.out);
        ExpectNear(t.ApplyInverse(c.out), c.in);
    }
}

TEST(QMTextureTest, IdentityTransformKeepsTheSamplePoint) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    node.CurrentSample().point = {1.5f, -2, 3};
    EXPECT_EQ(*node.UpdateTexturePoint(), (Vec3{1.5f, -2, 3}));
}

TEST(QMTextureTest, CombinedTransformIsCachedByTheIncomingStamp) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    Transform own;
    QMTexture::ApplyTranslation(&own, 1, 0, 0);
    node.SetTransform(own);

    Transform incoming;
    QMTexture::ApplyScale(&incoming, 2, 2, 2);
    SampleRecord sample;
    sample.point = {1, 0, 0};
    sample.transform = incoming;

    // The incoming transform acts first and the node's own second: 1 * 2 + 1 = 3. The update
    // leaves the combined transform in the current sample, so the whole sample is assigned again
    // before each later update; otherwise the combined transform would be taken as the incoming
    // one.
    node.CurrentSample() = sample;
    ExpectNear(*node.UpdateTexturePoint(), {3, 0, 0});
    const uint32_t combinedStamp = node.CurrentSample().transform.stamp;
    EXPECT_EQ(node.CombineCount(), 1u);

    node.CurrentSample() = sample;  // same incoming stamp: a hit
    ExpectNear(*node.UpdateTexturePoint(), {3, 0, 0});
    EXPECT_EQ(node.CombineCount(), 1u);
    EXPECT_EQ(node.CurrentSample().transform.stamp, combinedStamp);

    sample.transform.Touch();  // a changed incoming transform: a miss
    node.CurrentSample() = sample;
    node.UpdateTexturePoint();
    EXPECT_EQ(node.CombineCount(), 2u);

    Transform moved;  // a changed own transform: a miss too
    QMTexture::ApplyTranslation(&moved, 5, 0, 0);
    node.SetTransform(moved);
    node.CurrentSample() = sample;
    // The scale still comes first: 1 * 2 + 5 = 7.
    ExpectNear(*node.UpdateTexturePoint(), {7, 0, 0});
    EXPECT_EQ(node.CombineCount(), 3u);
}

// EnterSample must leave the node exactly as a whole copy of the sample
// followed by UpdateTexturePoint does, while it reuses the combined transform
// and skips rewriting matrices that are already in place.
TEST(QMTextureTest, EnterSampleMatchesCopyAndUpdate) {
    QMTexture entered(KVE_COLOR, kSourceTexture);
    QMTexture copied(KVE_COLOR, kSourceTexture);
    Transform own;
    QMTexture::ApplyTranslation(&own, 1, 0, 0);
    entered.SetTransform(own);
    copied.SetTransform(own);

    SampleRecord a;
    a.point = {1, 2, 3};
    a.normal = {0, 0, -1};
    a.extraA = 4;
    a.extraB = 5;
    QMTexture::ApplyScale(&a.transform, 2, 2, 2);
    SampleRecord b = a;
    b.point = {-1, 0, 0.5f};
    // b began as a copy of a, stamp included. This extra step gives it a stamp of its own, without
    // which the switch from a to b would look like a cache hit.
    QMTexture::ApplyTranslation(&b.transform, 0, 10, 0);

    Transform moved;
    QMTexture::ApplyTranslation(&moved, 0, 0, 7);
    struct Step {
        const char* what;
        const SampleRecord* sample;
        const Transform* ownChange;    // set on both nodes first, or none
        bool replaceCurrentTransform;  // overwrite the current transform first
        uint32_t combines;             // combine count of each node after the step
    };
    // The steps run in order on the same two nodes, so the counts add up and a step cannot be
    // moved alone. Going back to a costs a third combination, since the cache keeps just the
    // latest one. The last step stays at 4: the cached combination is still valid, and only the
    // current sample's matrices have to be put back.
    const Step steps[] = {
        {"first sample combines", &a, nullptr, false, 1},
        {"same incoming stamp reuses the cache", &a, nullptr, false, 1},
        {"changed incoming transform combines again", &b, nullptr, false, 2},
        {"back to the first transform", &a, nullptr, false, 3},
        {"changed own transform combines again", &a, &moved, false, 4},
        {"current transform overwritten in between", &a, nullptr, true, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.ownChange != nullptr) {
            entered.SetTransform(*step.ownChange);
            copied.SetTransform(*step.ownChange);
        }
        if (step.replaceCurrentTransform) {
            // Spoils the matrices that EnterSample might otherwise take as already in place. It
            // must notice this and write them again, though neither the sample nor the own
            // transform has changed.
            entered.CurrentSample().transform = Transform();
            copied.CurrentSample().transform = Transform();
        }
        const Vec3 viaEnter = *entered.EnterSample(*step.sample);
        copied.CurrentSample() = *step.sample;
        const Vec3 viaCopy = *copied.UpdateTexturePoint();

        EXPECT_EQ(viaEnter, viaCopy);
        EXPECT_EQ(entered.CombineCount(), step.combines);
        EXPECT_EQ(copied.CombineCount(), step.combines);
        const SampleRecord& e = entered.CurrentSample();
        const SampleRecord& c = copied.CurrentSample();
        EXPECT_EQ(e.point, c.point);
        EXPECT_EQ(e.texturePoint, c.texturePoint);
        EXPECT_EQ(e.normal, c.normal);
        EXPECT_EQ(e.extraA, c.extraA);
        EXPECT_EQ(e.extraB, c.extraB);
        // Compares the matrices byte for byte, with no tolerance. Stamps are left out of the
        // comparison, as the two nodes combine separately.
        EXPECT_EQ(std::memcmp(e.transform.forward, c.transform.forward, sizeof c.transform.forward),
                  0);
        EXPECT_EQ(std::memcmp(e.transform.inverse, c.transform.inverse, sizeof c.transform.inverse),
                  0);
    }
    // Scale 2, then the moved own transform: (1, 2, 3) -> (2, 4, 13).
    ExpectNear(entered.CurrentSample().texturePoint, {2, 4, 13});
}

TEST(QMTextureTest, BumpNormal) {
    struct Case {
        const char* what;
        float slope;   // height a * x
        float height;  // + b
        float curve;   // + c * x * x
        float slopeY;  // + d * y
        Vec3 point;
        Vec3 normal;
        float step;
        float scale;
        Vec3 expected;
    };
    // Lengths of the tilted normals. A slope of 1 along x turns (0, 0, 1) into (-1, 0, 1), of
    // length sqrt(2); with scale 2 it becomes (-2, 0, 1), of length sqrt(5).
    const float r = 1.0f / std::sqrt(2.0f);
    const float s5 = 1.0f / std::sqrt(5.0f);
    // The three height samples stand on a triangle of radius step: p + T and
    // p - T/2 +- (sqrt(3)/2) B. For h = x * x around the origin with T along
    // -y, the two back corners stand at x = +-(sqrt(3)/2) step and lift by
    // 0.75 step^2, which tilts the normal towards -y by step / 2.
    const float q = 1.0f / std::sqrt(1.0f + 0.25f * 0.25f);
    // Flat and linear bumps tilt by the same amount at any step, so the curved case alone shows
    // where the samples stand. It takes a large step, 0.5: the back corners lift by 0.75 * 0.25 =
    // 0.1875 over a distance of 0.75 along y, a slope of 0.25, which gives about (0, -0.243,
    // 0.970).
    const Case cases[] = {
        {"flat bump keeps the normal",
         0,
         0,
         0,
         0,
         {0.5f, 0.25f, 0},
         {0, 0, 1},
         0.01f,
         1,
         {0, 0, 1}},
        {"constant bump keeps the normal, normalised",
         0,
         3,
         0,
         0,
         {0.5f, 0.25f, 0},
         {0, 0, 2},
         0.01f,
         1,
         {0, 0, 1}},
        {"flat bump on a normal along x",
         0,
         0,
         0,
         0,
         {0.5f, 0.25f, 0},
         {-4, 0, 0},
         0.01f,
         1,
         {-1, 0, 0}},
        {"height rising with x tilts against x",
         1,
         0,
         0,
         0,
         {0.5f, 0.25f, 0},
         {0, 0, 1},
         0.01f,
         1,
         {-r, 0, r}},
        {"the scale multiplies the height",
         1,
         0,
         0,
         0,
         {0.5f, 0.25f, 0},
         {0, 0, 1},
         0.01f,
         2,
         {-2 * s5, 0, s5}},
        {"tangent of a normal along x", 0, 0, 0, 1, {0, 0, 0}, {1, 0, 0}, 0.01f, 1, {r, -r, 0}},
        {"triangle corners of a curved bump",
         0,
         0,
         1,
         0,
         {0, 0, 0},
         {0, 0, 1},
         0.5f,
         1,
         {0, -0.25f * q, q}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlopeBump node;
        node.a = c.slope;
        node.b = c.height;
        node.c = c.curve;
        node.d = c.slopeY;
        SampleRecord sample;
        sample.point = c.point;
        sample.normal = c.normal;
        ExpectNear(node.EvaluateNormal(&sample, c.step, c.scale), c.expected);
    }
}

// A zero normal has no direction: normalising it would divide by zero, so it must come back
// exactly as it went in.
TEST(QMTextureTest, DegenerateNormalComesBackUnchanged) {
    SlopeBump node;
    SampleRecord sample;
    sample.normal = {0, 0, 0};
    EXPECT_EQ(node.EvaluateNormal(&sample, 0.01f, 1.0f), (Vec3{0, 0, 0}));
}

TEST(QMTextureTest, DescribeControlsAddsTheTransformEntry) {
    QMTexture node(KVE_COLOR, kSourceTexture);
    auto* description = new ControlDescription("Test", &node, &node);
    ControlDescription* result = node.DescribeControls(description);
    // The same object must come back with the entry added, not a replacement. One unique_ptr can
    // therefore own it from here on.
    ASSERT_EQ(result, description);
    std::unique_ptr<ControlDescription> owned(result);
    ASSERT_EQ(owned->EntryCount(), 1);
    const ControlDescriptionEntry& entry = *owned->Entry(0);
    // The trailing space is part of the entry's name.
    EXPECT_EQ(entry.name, "Transform ");
    EXPECT_EQ(entry.kind, kValueTransform);
    EXPECT_EQ(entry.handle, &node.OwnTransform());
    EXPECT_FALSE(entry.linkable);
    EXPECT_EQ(entry.layoutId, -1);
    EXPECT_FALSE(entry.descriptionFlag);
    EXPECT_TRUE(entry.enabled);
    EXPECT_FLOAT_EQ(entry.minimum, -10000.0f);
    EXPECT_FLOAT_EQ(entry.maximum, 10000.0f);
    EXPECT_EQ(entry.flags, 0u);
    EXPECT_EQ(node.DescribeControls(nullptr), nullptr);
}

TEST(QMTextureTest, CopyCommonTakesTheOwnTransform) {
    RampTexture source;
    Transform t;
    QMTexture::ApplyTranslation(&t, 0, 4, 0);
    source.SetTransform(t);
    source.SetLayoutColumn(0);
    source.SetLayoutRow(0);
    RampTexture copy;
    EXPECT_EQ(copy.CopyCommon(&source, nullptr, 0), 0);
    // The stamp travels with the matrices, so the copy's transform counts as the same one.
    EXPECT_EQ(copy.GetTransform().stamp, t.stamp);
    ExpectNear(copy.GetTransform().Apply({0, 0, 0}), {0, 4, 0});
    EXPECT_EQ(copy.LayoutColumn(), 0);

    // A plain ZephNode has no texture transform to take, so the copy reports 1.
    ZephNode plain(KVE_NONE, kSourceDocument);
    EXPECT_EQ(copy.CopyCommon(&plain, nullptr, 0), 1);
}

// A copy (as a render thread's document is) writes the transform in the
// form the original was read in.
TEST(QMTextureTest, CopyCommonKeepsTheFormOfTheTransform) {
    // The block gives the transform as separate translation, rotation and scaling lines. Source
    // reads it, copy takes it over and writes it, and the text must match to the last space, so
    // indentation, padding and number format count too.
    const std::string block =
        "        ZephData: 0, 0, 250\n        Transform:\n"
        "            Translation          : 0.5, 0, 0\n"
        "            Rotation             : 0, 0, 0.25\n"
        "            Scaling              : 2, 2, 2\n";
    RampTexture source;
    std::istringstream in(block);
    ASSERT_EQ(source.Read(in, nullptr), 0);
    RampTexture copy;
    EXPECT_EQ(copy.CopyCommon(&source, nullptr, 0), 0);
    std::ostringstream out;
    ASSERT_EQ(copy.Write(out, nullptr), 0);
    EXPECT_EQ(out.str(), block);
}

}  // namespace
