// The shader library as a renderer meets it: linked against libquintrelMR.so,
// which finds the renderer functions in this executable by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frontend/test_renderer.h"

namespace {

using test_renderer::I;
using test_renderer::Line;
using test_renderer::ShaderCall;
using test_renderer::TestRenderer;
using test_renderer::W;

TEST(SharedLibraryTest, SetUpSampleAndTearDownThroughTheExports) {
    TestRenderer& renderer = TestRenderer::Get();
    renderer.Reset();
    EXPECT_EQ(quintrelMR_version(), 1);
    ShaderCall call;
    miBoolean instanceRequest = 0;
    // Setup takes two calls: this one has no parameters and must answer with an instance request
    // of 1, and the second passes the parameters and no request pointer.
    quintrelMR_init(call.state(), nullptr, &instanceRequest);
    EXPECT_EQ(instanceRequest, 1);

    // The file does not exist, so setup takes the path of a texture that fails to load, yet it
    // must still fill the user pointer.
    call.parameters()->fileName = renderer.AddText("/nonexistent/quintrel/missing.tdf");
    call.parameters()->verbose = 2;
    quintrelMR_init(call.state(), call.parameters(), nullptr);
    const std::vector<Line> lines = renderer.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[2], I("KVEngine initialized"));
    EXPECT_EQ(lines[lines.size() - 3], W("KVEtexture failed to be loaded !!"));
    EXPECT_EQ(lines.back(), I(std::string(36, '*')));
    ASSERT_NE(call.user(), nullptr);

    miColor result{0.5f, 0.0f, 0.5f, 0.0f};
    // Green and alpha start at 0, so the 1 expected in each can come only from this call.
    EXPECT_EQ(quintrelMR(&result, call.state(), call.parameters()), 1);
    EXPECT_EQ(result.g, 1.0f);
    EXPECT_EQ(result.a, 1.0f);

    renderer.ClearLines();
    quintrelMR_exit(call.state(), call.parameters());
    EXPECT_EQ(renderer.Lines(), std::vector<Line>{I("KVEinstance destroyed")});
    EXPECT_EQ(call.user(), nullptr);
    // ClearLines keeps the allocations, so the block taken during setup is still listed and shows
    // its release.
    ASSERT_EQ(renderer.Allocations().size(), 1u);
    EXPECT_TRUE(renderer.Allocations()[0].released);
}

}  // namespace
