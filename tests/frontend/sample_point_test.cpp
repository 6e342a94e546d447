// The choice of the point a sample is evaluated at, with the transform the
// renderer is asked for.

#include "frontend/sample_point.h"

#include <string>
#include <vector>

#include "frontend/instance_record.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using test_renderer::ShaderCall;

using SamplePointTest = FrontendTest;

// One row of the table: the two settings copied into the record, and the transform and scaling
// they must lead to.
struct PointCase {
    int32_t useShadingPoint;
    int32_t space;
    const char* transform;  // "" when the input is used unchanged
    // The test renderer's transforms multiply by a constant of their own, so the result shows
    // which one was applied; 1 means the input came back as it was.
    float factor;
};

TEST_F(SamplePointTest, PointChoice) {
    using namespace test_renderer;
    // The shading point goes through the point transforms and the coordinate through the vector
    // transforms. Raster space, 4, has a transform for points only, so a coordinate in that space
    // stays unchanged, just like one with an unknown space.
    const PointCase cases[] = {
        {1, 0, "", 1.0f},
        {1, 1, "mi_point_to_object", kPointToObject},
        {1, 2, "mi_point_to_world", kPointToWorld},
        {1, 3, "mi_point_to_camera", kPointToCamera},
        {1, 4, "mi_point_to_raster", kPointToRaster},
        {1, 5, "", 1.0f},  // out of range: internal space
        {1, -1, "", 1.0f},
        {7, 2, "mi_point_to_world", kPointToWorld},  // any non-zero value
        {0, 0, "", 1.0f},
        {0, 1, "mi_vector_to_object", kVectorToObject},
        {0, 2, "mi_vector_to_world", kVectorToWorld},
        {0, 3, "mi_vector_to_camera", kVectorToCamera},
        {0, 4, "", 1.0f},
        {0, 9, "", 1.0f},
        {0, -3, "", 1.0f},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE("useShadingPoint " + std::to_string(c.useShadingPoint) + " space " +
                     std::to_string(c.space));
        // Clears the recorded transforms, so that the comparison at the end of the loop sees this
        // case alone.
        renderer().Reset();
        ShaderCall call;
        // Point and coordinate differ in each component, so taking the wrong one cannot pass. With
        // useShadingPoint 0 and space 2, for example, x must be 10 times kVectorToWorld.
        call.state()->point = {1.0f, 2.0f, 3.0f};
        call.parameters()->coordinate = {10.0f, 20.0f, 30.0f};
        frontend::InstanceRecord record{};
        record.useShadingPoint = c.useShadingPoint;
        record.space = c.space;
        const miVector point = frontend::ChooseSamplePoint(call.state(), call.parameters(), record);
        const miVector input =
            c.useShadingPoint != 0 ? miVector{1.0f, 2.0f, 3.0f} : miVector{10.0f, 20.0f, 30.0f};
        EXPECT_EQ(point.x, input.x * c.factor);
        EXPECT_EQ(point.y, input.y * c.factor);
        EXPECT_EQ(point.z, input.z * c.factor);
        const std::vector<std::string> expected = c.transform[0] != '\0'
                                                      ? std::vector<std::string>{c.transform}
                                                      : std::vector<std::string>{};
        // Compares the whole list: a needed transform is asked for exactly once, and a case
        // without one must not call the renderer's transforms at all.
        EXPECT_EQ(renderer().Transforms(), expected);
    }
}

// The record stays the same between the two calls while the connected value changes, so a
// coordinate cached at the first call would fail the second check.
TEST_F(SamplePointTest, ConnectedCoordinateIsReadPerSample) {
    ShaderCall call;
    call.parameters()->coordinate = {10.0f, 20.0f, 30.0f};
    miVector connected{-1.0f, -2.0f, -3.0f};
    call.Connect(&call.parameters()->coordinate, &connected);
    // Value-initialised, so useShadingPoint is 0 and the coordinate is the input.
    frontend::InstanceRecord record{};
    record.space = 2;
    miVector point = frontend::ChooseSamplePoint(call.state(), call.parameters(), record);
    EXPECT_EQ(point.x, -1.0f * test_renderer::kVectorToWorld);
    connected = {4.0f, 5.0f, 6.0f};
    point = frontend::ChooseSamplePoint(call.state(), call.parameters(), record);
    EXPECT_EQ(point.z, 6.0f * test_renderer::kVectorToWorld);

    // A connection the renderer yields nothing for falls back to the value in place.
    ShaderCall unanswered;
    unanswered.parameters()->coordinate = {10.0f, 20.0f, 30.0f};
    unanswered.ConnectWithoutValue(&unanswered.parameters()->coordinate);
    // Internal space, so the fallback coordinate comes back unscaled and 20 can be compared
    // directly.
    record.space = 0;
    point = frontend::ChooseSamplePoint(unanswered.state(), unanswered.parameters(), record);
    EXPECT_EQ(point.y, 20.0f);
}

}  // namespace
