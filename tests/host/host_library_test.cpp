// The renderer stand-in on its own: scene spaces, the tag database, the
// allocator, message lines and parameter connections.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/scene.h"
#include "host/shader_instance.h"
#include "host/tag_database.h"
#include "quintrel/mi_shader.h"

namespace {

using host::HostVec3;
using host::ObjectKind;
using host::Scene;

// Compares each component on its own with an absolute tolerance. A failure is reported at these
// lines, so a caller that loops needs a SCOPED_TRACE to tell which case it was.
void ExpectNear(HostVec3 actual, HostVec3 expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(HostScene, SpacesOfKnownPoints) {
    const Scene scene(200, 100, ObjectKind::kSphere);
    struct Case {
        const char* what;
        HostVec3 point;
        HostVec3 camera;
        HostVec3 object;
        // x and y are in pixels with y growing upwards, so the top edge of a view 100 high is at
        // 100; z is the depth in front of the eye.
        HostVec3 raster;
    };
    // World to object turns by 30 degrees and doubles: x' = 2(cx + sy), y' = 2(-sx + cy), z' = 2z.
    // The point (1, 0, 2) thus becomes about (1.73, -1, 4).
    const double c = std::cos(M_PI / 6.0);
    const double s = std::sin(M_PI / 6.0);
    // Visible half-height at depth 4 is 4/3, half-width 8/3 (aspect 2).
    const Case cases[] = {
        {"origin", {0, 0, 0}, {0, 0, -4}, {0, 0, 0}, {100, 50, 4}},
        {"top edge",
         {0, 4.0 / 3.0, 0},
         {0, 4.0 / 3.0, -4},
         {2 * s * 4.0 / 3.0, 2 * c * 4.0 / 3.0, 0},
         {100, 100, 4}},
        {"left edge",
         {-8.0 / 3.0, 0, 0},
         {-8.0 / 3.0, 0, -4},
         {-2 * c * 8.0 / 3.0, 2 * s * 8.0 / 3.0, 0},
         {0, 50, 4}},
        {"nearer",
         {1, 0, 2},
         {1, 0, -2},
         {2 * c, -2 * s, 4},
         {100 + 100 * 1.0 / (2.0 * 2.0 / 3.0), 50, 2}},
    };
    // For the raster column, the nearer point has depth 2, where the half-width is 4/3: x = 1
    // lands at 100 + 100 * 3/4 = 175. World coordinates equal the scene's own, so that conversion
    // must return the point unchanged.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectNear(scene.PointToWorld(k.point), k.point);
        ExpectNear(scene.PointToCamera(k.point), k.camera);
        ExpectNear(scene.PointToObject(k.point), k.object);
        ExpectNear(scene.PointToRaster(k.point), k.raster);
    }
    // Directions ignore the camera's translation but follow the object's rotation and scale.
    ExpectNear(scene.VectorToCamera({0, 0, -1}), {0, 0, -1});
    ExpectNear(scene.VectorToObject({1, 0, 0}), {2 * c, -2 * s, 0});
    // A point in the eye's plane stays finite.
    const HostVec3 eyePlane = scene.PointToRaster({1, 0, 4});
    // The eye is at z = 4, so this point has depth 0 and a plain perspective division would give
    // an infinity.
    EXPECT_TRUE(std::isfinite(eyePlane.x) && std::isfinite(eyePlane.y));
}

TEST(HostScene, PrimaryRaysHitAndMiss) {
    const Scene sphere(64, 64, ObjectKind::kSphere);
    const auto centre = sphere.Intersect(sphere.CameraRay(32, 32));
    ASSERT_TRUE(centre);
    ExpectNear(centre->point, {0, 0, 1}, 1e-12);
    ExpectNear(centre->normal, {0, 0, 1}, 1e-12);
    // This ray passes about 1.68 from the centre, well outside the sphere of radius 1.
    EXPECT_FALSE(sphere.Intersect(sphere.CameraRay(0.5, 0.5)));
    // The hit point projects back to the raster position of its ray.
    const auto off = sphere.Intersect(sphere.CameraRay(40.25, 21.5));
    ASSERT_TRUE(off);
    ExpectNear(sphere.PointToRaster(off->point), {40.25, 21.5, 4.0 - off->point.z}, 1e-9);

    // At this aspect the half-width on the plane is 2, so raster (0.5, 0.5) is near world (-1.98,
    // -1.31), which is about 2.37 out along the square's own turned x axis.
    const Scene plane(96, 64, ObjectKind::kPlane);
    const auto flat = plane.Intersect(plane.CameraRay(10, 50));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->point.z, 0.0, 1e-12);
    ExpectNear(flat->normal, {0, 0, 1}, 1e-12);
    // A wide view's corners lie outside the turned square.
    EXPECT_FALSE(plane.Intersect(plane.CameraRay(0.5, 0.5)));
}

TEST(HostTagDatabase, AccessAndPins) {
    host::TagDatabase database;
    const uint32_t a = database.AddString("first.tdf");
    const uint32_t b = database.AddString("");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_STREQ(database.Access(a), "first.tdf");
    EXPECT_STREQ(database.Access(b), "");
    // Each successful Access adds a pin that one Unpin takes back. An empty string is a valid
    // entry, so its Access gives "" and not null.
    EXPECT_EQ(database.OutstandingPins(), 2);
    EXPECT_TRUE(database.Unpin(a));
    EXPECT_FALSE(database.Unpin(a)) << "unpinned twice";
    EXPECT_TRUE(database.Unpin(b));
    EXPECT_EQ(database.OutstandingPins(), 0);
    // Tag 0, the tag after the last one handed out and the largest value are all unknown: lookups
    // give null and there is no pin to release.
    for (const uint32_t unknown : {0u, b + 1, 0xffffffffu}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(database.Access(unknown), nullptr);
        EXPECT_FALSE(database.Unpin(unknown));
    }
}

TEST(HostMemory, ZeroFilledAndTracked) {
    host::HostMemory memory;
    auto* block = static_cast<unsigned char*>(memory.Allocate(400));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    void* empty = memory.Allocate(0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(memory.Allocate(-1), nullptr);
    // The zero-sized block counts as live and has to be released like the other; the refused
    // negative size adds nothing.
    EXPECT_EQ(memory.LiveBlocks(), 2u);
    int foreign = 0;
    EXPECT_FALSE(memory.Release(&foreign));
    EXPECT_TRUE(memory.Release(block));
    EXPECT_FALSE(memory.Release(block)) << "released twice";
    // Releasing null succeeds and leaves the count alone, so the one block still live is the
    // zero-sized one.
    EXPECT_TRUE(memory.Release(nullptr));
    EXPECT_EQ(memory.LiveBlocks(), 1u);
    EXPECT_TRUE(memory.Release(empty));
}

TEST(HostMessages, OnePrefixedLinePerLine) {
    struct Case {
        host::MessageKind kind;
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {host::MessageKind::kInfo, "KVEinstance created", "info: KVEinstance created\n"},
        {host::MessageKind::kWarning, "two\nlines\n", "warning: two\nwarning: lines\n"},
        {host::MessageKind::kHost, "", "quintrel-render: \n"},
        {host::MessageKind::kWarning, "100% %s %d", "warning: 100% %s %d\n"},
    };
    // A trailing newline ends the last line without adding another, while an empty text still
    // prints one line with its prefix. Percent signs pass through because PrintMessage takes
    // finished text; formatting belongs to mi_info, tested below.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        testing::internal::CaptureStderr();
        host::PrintMessage(k.kind, k.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.printed);
    }
    testing::internal::CaptureStderr();
    mi_info("%s %d", "formatted", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "info: formatted 7\n");
}

TEST(HostConnections, PhenEvalAnswersConnectedParameters) {
    const Scene scene(100, 10, ObjectKind::kSphere);
    host::ShaderInstance instance;
    ParameterBlock& p = instance.Parameters();
    p.tweakValue[0] = 7.0f;
    p.tweakValue[1] = 8.0f;
    host::RampShader grey;
    ASSERT_TRUE(instance.Connect(offsetof(ParameterBlock, tweakValue[1]), grey));
    host::RampShader color;
    color.type = host::ValueType::kColor;
    color.from[0] = 1.0f;
    color.to[0] = 0.0f;
    ASSERT_TRUE(instance.Connect(offsetof(ParameterBlock, tweakColor[11]), color));
    // Four bytes on, the colour's last float would lie beyond the end of tweakColor[11], the last
    // place where a colour fits.
    EXPECT_FALSE(instance.Connect(offsetof(ParameterBlock, tweakColor[11]) + 4, color))
        << "a colour would run past the block";
    EXPECT_FALSE(instance.Connect(2, grey)) << "unaligned";

    host::HostState hostState{};
    hostState.camera = &scene.View();
    // The ramps go from their start to their end value over the raster width, so 25 of 100 gives
    // 0.25. The colour's red runs from 1 to 0 and gives 0.75, while green keeps the default 0 to
    // 1.
    hostState.rasterX = 25.0;
    hostState.rasterWidth = scene.Width();
    miState* state = &hostState.state;
    state->shader = instance.Function();

    // The connection rule as the library applies it.
    const miInteger offset = state->shader->parameterConnectionOffset;
    // With an offset of zero the lambda below would read the parameter's own value as its
    // connection word, and 7.0f would count as connected.
    ASSERT_NE(offset, 0);
    auto connected = [&](const void* parameter) {
        uint32_t word = 0;
        std::memcpy(&word, static_cast<const char*>(parameter) + offset, sizeof word);
        return word != 0;
    };
    EXPECT_FALSE(connected(&p.tweakValue[0]));
    EXPECT_TRUE(connected(&p.tweakValue[1]));
    EXPECT_TRUE(connected(&p.tweakColor[11]));

    EXPECT_EQ(mi_phen_eval(state, &p.tweakValue[0]), &p.tweakValue[0]) << "not connected";
    EXPECT_FLOAT_EQ(*static_cast<miScalar*>(mi_phen_eval(state, &p.tweakValue[1])), 0.25f);
    const auto* c = static_cast<miColor*>(mi_phen_eval(state, &p.tweakColor[11]));
    EXPECT_FLOAT_EQ(c->r, 0.75f);
    EXPECT_FLOAT_EQ(c->g, 0.25f);
    EXPECT_FLOAT_EQ(p.tweakValue[1], 8.0f) << "the block itself is never written";

    // Each state answers in its own cells: another thread's sample does not disturb it.
    host::HostState other = hostState;
    // Position 150 lies past the width of 100, so the ramp is held at its end value 1.
    other.rasterX = 150.0;
    // The first result is fetched before the other state evaluates and read only afterwards; with
    // shared cells it would have turned into 1.
    const auto* mine = static_cast<miScalar*>(mi_phen_eval(state, &p.tweakValue[1]));
    EXPECT_FLOAT_EQ(*static_cast<miScalar*>(mi_phen_eval(&other.state, &p.tweakValue[1])), 1.0f);
    EXPECT_FLOAT_EQ(*mine, 0.25f);
}

TEST(HostQuery, UserPointerSlotPerInstance) {
    host::ShaderInstance first;
    host::ShaderInstance second;
    miState state{};
    state.shader = first.Function();
    void** slot = nullptr;
    // The query hands out the address of the instance's own pointer, not its value, so a write
    // through the slot shows in first.UserPointer() and leaves the second instance alone.
    ASSERT_EQ(mi_query(miQ_USER_POINTER, &state, 0, &slot), 1);
    int record = 0;
    *slot = &record;
    EXPECT_EQ(first.UserPointer(), &record);
    EXPECT_EQ(second.UserPointer(), nullptr);
    EXPECT_EQ(mi_query(50, &state, 0, &slot), 0) << "unknown query code";
}

}  // namespace
