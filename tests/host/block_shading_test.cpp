// The host's tile loop and bake shade through the shader library's block
// entry point; their images are bit for bit those shaded sample by sample
// (the same library with the block entry point taken away), for a shaded
// texture whose bump is linked, with extra outputs that shade further
// instances.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/mesh_scene.h"
#include "host/output_shading.h"
#include "host/render_job.h"
#include "host/scene.h"
#include "host/shader_library.h"
#include "host/tag_database.h"
#include "host/texture_probe.h"
#include "host/uv_bake.h"
#include "tests/host/cli_runner.h"
#include "tests/host/test_meshes.h"

namespace {

// The sizes are compared first, since the byte count for memcmp comes from a alone and b must hold
// as many floats. Comparing bits rather than values means that 0.0 and -0.0 count as different.
bool SameImages(const host::Image& a, const host::Image& b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels &&
           a.pixels.size() == b.pixels.size() &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)) == 0;
}

// Both tests shade one initialised instance, main_, through two copies of the same library table
// that differ only in shadeBlock. With runs a piece of work on either copy, so the path taken
// through the library is all that can change the image.
class BlockShadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last argument replaces a value the caller's environment already has, so the result
        // does not hang on who runs the test.
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
        std::string error;
        ASSERT_TRUE(host::OpenShaderLibrary(QUINTREL_SHADER_LIBRARY, &library_, &error)) << error;
        ASSERT_NE(library_.shadeBlock, nullptr);
        // The copy keeps every other entry of the opened library; the null pointer alone makes it
        // the sample-by-sample one.
        single_ = library_;
        single_.shadeBlock = nullptr;
        library_.setModuleHandle(host::OwnModuleHandle());
        setup_.camera = &camera_;
        setup_.state.shader = main_.Function();
        miBoolean request = 0;
        // The init call without parameters is for the shader as a whole and comes before the one
        // for the instance below. TearDown ends them in the opposite order.
        library_.init(&setup_.state, nullptr, &request);
        // A reference into main_, so the fields filled in here are what the instance init, the
        // probe and the later exit call see.
        ParameterBlock& p = main_.Parameters();
        p.fileName = host::TagDatabase::Shared().AddString(QUINTREL_EXAMPLES_DIR "/wood.tdf");
        p.source = 2;  // Color+Bump: the second shader links its bump
        p.scale = {1.0f, 1.0f, 1.0f};
        p.useShadingPoint = 1;
        p.bumpScale = 1.0f;
        p.bumpSize = 1.0f;
        miBoolean ignored = 0;
        library_.init(&setup_.state, &p, &ignored);
        facts_ = host::ProbeTexture(library_, main_, setup_, 2);
        ASSERT_EQ(facts_.kind, 4);
        for (const char* name : {"normal", "grey", "alpha", "point"}) {
            const std::optional<host::OutputDefinition> output = host::FindOutput(name, &error);
            ASSERT_TRUE(output) << error;
            outputs_.push_back(*output);
        }
    }
    void TearDown() override {
        // Points the state at main_ again, so that both exit calls run with the shader pointer
        // that init was given.
        setup_.state.shader = main_.Function();
        library_.exit(&setup_.state, &main_.Parameters());
        library_.exit(&setup_.state, nullptr);
    }

    // Renders or bakes with the library given, extra instances set up for it.
    template <class Work>
    host::Image With(const host::ShaderLibrary& library, Work work) {
        // Built anew for each call from the same main_, outputs_ and facts_. The work has to lie
        // between SetUp and TearDown, and its image is held back until the extra instances are
        // gone.
        host::OutputShader shader(library, main_, outputs_, facts_);
        EXPECT_EQ(shader.Problem(), "");
        shader.SetUp(setup_);
        host::Image image = work(shader);
        shader.TearDown(setup_);
        return image;
    }

    host::ShaderLibrary library_;
    host::ShaderLibrary single_;
    // setup_ keeps a pointer to this camera, so it is declared first and outlives it. Its 40 by 24
    // is also the size of the scene and of the bake in the tests.
    host::Camera camera_{40, 24, {}};
    host::HostState setup_{};
    host::ShaderInstance main_;
    host::TextureFacts facts_;
    std::vector<host::OutputDefinition> outputs_;
};

TEST_F(BlockShadingTest, TilesOfTheSphereAreTheSamplesShadedOneByOne) {
    const host::Scene scene(40, 24, host::ObjectKind::kSphere);
    host::RenderSettings settings;
    settings.threads = 3;
    settings.samplesPerSide = 2;
    const auto render = [&](const host::SampleShader& shader) {
        host::Image image;
        host::RenderImage(scene, shader, settings, image, {});
        return image;
    };
    const host::Image blocks = With(library_, render);
    const host::Image single = With(single_, render);
    EXPECT_TRUE(SameImages(blocks, single));
    // Two empty images would pass as the same, so a run that produced no pixels has to be caught
    // here.
    EXPECT_GT(blocks.pixels.size(), 0u);
}

TEST_F(BlockShadingTest, BakedTexelsAreTheSamplesShadedOneByOne) {
    host_test::ScratchDirectory scratch;
    const std::string path = scratch.File("plane.gltf");
    host_test::WriteGltf(path, {host_test::Plane("floor", 2.0)}, {}, std::nullopt);
    // Loaded once and read by both bakes, so the two images start from the same geometry.
    host::MeshScene scene;
    std::string error;
    ASSERT_TRUE(host::LoadMeshScene(path, {}, scene, &error)) << error;
    host::BakeSettings settings;
    settings.width = 40;
    settings.height = 24;
    settings.samplesPerSide = 3;
    settings.padding = 2;
    settings.threads = 3;
    const auto bake = [&](const host::SampleShader& shader) {
        return host::BakeUvLayout(scene, {0}, camera_, shader, settings, {}).image;
    };
    const host::Image blocks = With(library_, bake);
    const host::Image single = With(single_, bake);
    EXPECT_TRUE(SameImages(blocks, single));
    EXPECT_GT(blocks.pixels.size(), 0u);
}

}  // namespace
