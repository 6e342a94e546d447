// Samples of an instance whose texture failed to load.

#include <string>
#include <vector>

#include "frontend/instance_record.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

using test_renderer::ShaderCall;

using SampleTest = FrontendTest;

TEST_F(SampleTest, NotLoadedGivesGreenAndOpaqueLeavingRedAndBlue) {
    ShaderCall call;
    SetFileName(call, "/nonexistent/quintrel/missing.tdf");
    quintrelMR_init(call.state(), call.parameters(), nullptr);
    ASSERT_NE(call.user(), nullptr);
    for (int sample = 0; sample < 3; ++sample) {
        SCOPED_TRACE(sample);
        miColor result{0.25f, 0.0f, 0.75f, 0.0f};
        EXPECT_EQ(quintrelMR(&result, call.state(), call.parameters()), 1);
        EXPECT_EQ(result.r, 0.25f);
        EXPECT_EQ(result.g, 1.0f);
        EXPECT_EQ(result.b, 0.75f);
        EXPECT_EQ(result.a, 1.0f);
    }
    EXPECT_TRUE(renderer().Transforms().empty());
    quintrelMR_exit(call.state(), call.parameters());

    // A sample with no record at all (set-up never ran) gets the same.
    miColor result{0.25f, 0.0f, 0.75f, 0.0f};
    EXPECT_EQ(quintrelMR(&result, call.state(), call.parameters()), 1);
    EXPECT_EQ(result.g, 1.0f);
    EXPECT_EQ(result.a, 1.0f);
}

}  // namespace
