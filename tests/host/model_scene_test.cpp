// The model path of the render host on its own: Assimp loading, the file
// camera and the framing view, Embree hits, and the UV bake, shaded by a
// test shader that paints what the state tells it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "host/camera.h"
#include "host/mesh_scene.h"
#include "host/output_shading.h"
#include "host/ray_tracer.h"
#include "host/sample_shader.h"
#include "host/scene_camera.h"
#include "host/uv_bake.h"
#include "quintrel/mi_shader.h"
#include "tests/host/cli_runner.h"
#include "tests/host/test_meshes.h"

namespace {

using host::HostVec3;
using host_test::ScratchDirectory;
using host_test::TestMesh;
using ShadeFunction = miBoolean (*)(miColor* result, miState* state, ParameterBlock* parameters);

// The tolerance is absolute and applies to each axis on its own, not to the distance between the
// points. EXPECT rather than ASSERT lets one call report all three axes. A failure is located in
// here and not at the caller, so loops that call this add a SCOPED_TRACE.
void ExpectNear(HostVec3 actual, HostVec3 expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Paints the object-space point (x, y to 0..1 over -2..2), the normal's z and
// whether the ray came straight onto the surface.
miBoolean PaintState(miColor* result, miState* state, ParameterBlock*) {
    miVector object{};
    mi_point_to_object(state, &object, &state->point);
    // The ray direction points at the surface and the normal away from it, hence the minus:
    // direction (0, 0, -1) on normal (0, 0, 1) gives 1, a grazing ray 0.
    const double straight = -(state->dir.x * state->normal.x + state->dir.y * state->normal.y +
                              state->dir.z * state->normal.z);
    result->r = object.x * 0.25f + 0.5f;
    result->g = object.y * 0.25f + 0.5f;
    result->b = state->normal.z;
    // The padding test relies on this alpha: it is 1 where the bake shaded a texel, which tells
    // covered texels from padding, where alpha must be 0.
    result->a = static_cast<float>(straight);
    return 1;
}

// "Bumped normals": the surface normal leant toward world +X or +Y.
miBoolean Lean(miColor* result, const miState* state, HostVec3 toward) {
    // For normal (0, 0, 1) and toward (1, 0, 0) the sum is (0.5, 0, 1) with length sqrt(1.25), so
    // the result is about (0.447, 0, 0.894). The normal map test derives its expected values from
    // this factor of 0.5.
    const HostVec3 n = host::Normalized(
        HostVec3{state->normal.x, state->normal.y, state->normal.z} + toward * 0.5);
    *result = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), 1.0f};
    return 1;
}
// A ShadeFunction is a plain function pointer and cannot carry a direction, so each lean needs a
// function of its own.
miBoolean LeanToX(miColor* result, miState* state, ParameterBlock*) {
    return Lean(result, state, {1, 0, 0});
}
miBoolean LeanToY(miColor* result, miState* state, ParameterBlock*) {
    return Lean(result, state, {0, 1, 0});
}

// Shades every sample with one shade function, RGBA only.
class FunctionShader : public host::SampleShader {
  public:
    explicit FunctionShader(ShadeFunction shade) : shade_(shade) {}
    int ChannelCount() const override { return 4; }
    // Copies four floats, which must agree with ChannelCount: out has room for that many per
    // sample.
    void FillBackground(const float background[4], float* out) const override {
        std::copy(background, background + 4, out);
    }
    void Shade(host::HostState& hostState, const host::ShadingSample& sample,
               float* out) const override {
        // The state has to be filled before the shade call, since the shade functions read the
        // point, direction and normal from it and not from the sample.
        host::FillState(hostState, sample, instance_.Function());
        miColor result{};
        shade_(&result, &hostState.state, &instance_.Parameters());
        out[0] = result.r;
        out[1] = result.g;
        out[2] = result.b;
        out[3] = result.a;
    }

  private:
    ShadeFunction shade_;
    // Mutable because Shade is const yet hands the parameters on as a non-const pointer. The shade
    // functions in this file ignore that argument, which is why a test can also call PaintState
    // directly with a null block.
    mutable host::ShaderInstance instance_;
};

// ASSERT macros need a function returning void, so a failed load is recorded with EXPECT and the
// scene is returned all the same. Tests that index into meshes or cameras should therefore assert
// the size first.
host::MeshScene Load(const std::string& path) {
    host::MeshScene scene;
    std::string error;
    EXPECT_TRUE(host::LoadMeshScene(path, {}, scene, &error)) << error;
    return scene;
}

host::Mat4 FromGltf(const host_test::GltfMatrix& m) {
    host::Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // glTF stores matrices column by column, while m is indexed row first. The translation
            // at elements 12, 13 and 14 thus lands in m[0][3], m[1][3] and m[2][3].
            r.m[i][j] = m[static_cast<size_t>(j * 4 + i)];
        }
    }
    return r;
}

TEST(MeshScene, TriangulatesAndMakesNormals) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("quad.obj");
    // The face has four corners and the file holds neither normals nor UVs, so the loader must
    // split it and make the normals. The corners run counter-clockwise seen from +Z, which is why
    // +Z is expected. The temporary stream closes at the end of this statement, so the text is on
    // disk before Load reads it.
    std::ofstream(path) << "o quad\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nf 1 2 3 4\n";
    const host::MeshScene scene = Load(path);
    ASSERT_EQ(scene.meshes.size(), 1u);
    const host::Mesh& mesh = scene.meshes[0];
    EXPECT_EQ(mesh.name, "quad");
    EXPECT_EQ(mesh.triangles.size(), 2u) << "the quad is split";
    EXPECT_TRUE(mesh.uvSets.empty());
    // Tangents follow the direction of U, so a mesh without UVs has nothing to derive them from.
    EXPECT_TRUE(mesh.tangents.empty());
    for (const HostVec3& n : mesh.normals) {
        ExpectNear(n, {0, 0, 1});
    }
    ExpectNear(scene.bounds.low, {0, 0, 0});
    ExpectNear(scene.bounds.high, {2, 1, 0});
    EXPECT_TRUE(scene.cameras.empty());
}

TEST(MeshScene, UvsTangentsAndPlacementFromGltf) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("plane.gltf");
    const host_test::GltfMatrix placement = host_test::GltfTranslate(1, 2, 3);
    host_test::WriteGltf(path, {host_test::Plane("floor", 1.0)}, {placement}, std::nullopt);
    const host::MeshScene scene = Load(path);
    ASSERT_EQ(scene.meshes.size(), 1u);
    const host::Mesh& mesh = scene.meshes[0];
    EXPECT_EQ(mesh.name, "floor");
    ASSERT_EQ(mesh.uvSets.size(), 1u);
    ASSERT_EQ(mesh.tangents.size(), mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        SCOPED_TRACE(i);
        // U follows +X and V follows +Y, whatever the file's own V direction.
        EXPECT_NEAR(mesh.uvSets[0][i][0], (mesh.positions[i].x + 1.0) / 2.0, 1e-6);
        EXPECT_NEAR(mesh.uvSets[0][i][1], (mesh.positions[i].y + 1.0) / 2.0, 1e-6);
        // U grows along +X on this plane, so that is the tangent's direction. Normalizing first
        // means the test makes no demand on the stored length.
        ExpectNear(host::Normalized(mesh.tangents[i]), {1, 0, 0});
        ExpectNear(host::Normalized(mesh.bitangents[i]), {0, 1, 0});
    }
    ASSERT_EQ(scene.instances.size(), 1u);
    ExpectNear(host::TransformPoint(scene.instances[0].objectToWorld, {0, 0, 0}), {1, 2, 3});
    // Checks the inverse on its own: the instance carries both matrices, and hits and bakes use
    // worldToObject to get back to object space.
    ExpectNear(host::TransformPoint(scene.instances[0].worldToObject, {1, 2, 3}), {0, 0, 0});
}

TEST(MeshScene, FileNotReadIsOneLine) {
    host::MeshScene scene;
    std::string error;
    EXPECT_FALSE(host::LoadMeshScene("/nonexistent/model.obj", {}, scene, &error));
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
    // The reason after the colon is left open.
    EXPECT_EQ(error.rfind("cannot read /nonexistent/model.obj: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(SceneCamera, FileCameraFramingAndOverrides) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("camera.gltf");
    const double yfov = 0.6;
    host_test::WriteGltf(path, {host_test::AtlasCube("box")}, {},
                         host_test::GltfCamera{yfov, 2.0, host_test::GltfTranslate(0, 1, 5)});
    host::MeshScene scene = Load(path);
    ASSERT_EQ(scene.cameras.size(), 1u);
    const host::CameraPlacement file = host::ChooseCamera(scene, {}, 200, 100);
    ExpectNear(file.from, {0, 1, 5});
    // A glTF camera looks down its own -Z and stores no target distance, so the direction toward
    // the target is compared and not the target itself.
    ExpectNear(host::Normalized(file.to - file.from), {0, 0, -1});
    // yfov is the full angle in radians, so the placement holds tan(0.3), about 0.309.
    EXPECT_NEAR(file.tanHalfVerticalFov, std::tan(yfov / 2), 1e-6);

    host::CameraOverrides overrides;
    overrides.from = HostVec3{3, 0, 0};
    overrides.to = HostVec3{0, 0, 0};
    // The override is in degrees, unlike the file's radians: half of 90 degrees is 45, whose
    // tangent is the 1 expected below.
    overrides.verticalFovDegrees = 90.0;
    const host::CameraPlacement moved = host::ChooseCamera(scene, overrides, 200, 100);
    ExpectNear(moved.from, {3, 0, 0});
    ExpectNear(moved.to, {0, 0, 0});
    EXPECT_NEAR(moved.tanHalfVerticalFov, 1.0, 1e-12);

    // Without a camera, every corner of the bounds is in view, for wide and tall images.
    scene.cameras.clear();
    for (const auto& [width, height] : {std::pair{300, 100}, std::pair{100, 300}}) {
        SCOPED_TRACE(width);
        const host::Camera camera(width, height, host::ChooseCamera(scene, {}, width, height));
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of corner picks low or high on one axis: corner 5, binary 101, is high x,
            // low y, high z.
            const HostVec3 p{corner & 1 ? scene.bounds.high.x : scene.bounds.low.x,
                             corner & 2 ? scene.bounds.high.y : scene.bounds.low.y,
                             corner & 4 ? scene.bounds.high.z : scene.bounds.low.z};
            const HostVec3 raster = camera.PointToRaster(p);
            EXPECT_GT(raster.x, 0.0);
            EXPECT_LT(raster.x, width);
            EXPECT_GT(raster.y, 0.0);
            EXPECT_LT(raster.y, height);
            // A point behind the eye could still project inside the image, so the depth has to be
            // positive as well.
            EXPECT_GT(raster.z, 0.0);
        }
    }
}

TEST(RayTracer, HitCarriesPointNormalUvAndShader) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("two.gltf");
    // The near plane spans -1 to 1 at z = 1 and the far one -4 to 4 at z = 0, so a ray down the
    // middle crosses both and must report the nearer.
    host_test::WriteGltf(path, {host_test::Plane("near", 1.0), host_test::Plane("far", 4.0)},
                         {host_test::GltfTranslate(0, 0, 1), host_test::GltfIdentity()},
                         std::nullopt);
    const host::MeshScene scene = Load(path);
    const host::Camera camera(10, 10, {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 1.0});
    // One shader index per mesh, here equal to the mesh index, which lets the checks below look up
    // a mesh by the hit's shader.
    host::RayTracer tracer(scene, camera, {0, 1});
    std::string error;
    ASSERT_TRUE(tracer.Build(2, &error)) << error;

    const std::optional<host::ShadingHit> near =
        tracer.Trace({{0.5, -0.5, 5}, host::Normalized({0, 0, -1})});
    ASSERT_TRUE(near);
    const host::ShadingSample& sample = near->sample;
    ExpectNear(sample.point, {0.5, -0.5, 1});
    ExpectNear(sample.normal, {0, 0, 1});
    ExpectNear(sample.tangent, {1, 0, 0});
    EXPECT_EQ(sample.handedness, 1.0);
    ASSERT_TRUE(sample.hasUv);
    // The plane's UV is (x + 1) / 2 and (y + 1) / 2, so the hit at (0.5, -0.5) gives 0.75 and
    // 0.25.
    EXPECT_NEAR(sample.uv[0], 0.75, 1e-6);
    EXPECT_NEAR(sample.uv[1], 0.25, 1e-6);
    EXPECT_EQ(scene.meshes[near->shader].name, "near");
    ASSERT_NE(sample.worldToObject, nullptr);
    // The near plane was raised by 1, so its world point at z = 1 returns to z = 0 in object
    // space.
    ExpectNear(host::TransformPoint(*sample.worldToObject, sample.point), {0.5, -0.5, 0});

    // (2, 2) lies outside the near plane's -1 to 1, so this ray passes it and reaches the far
    // plane.
    const std::optional<host::ShadingHit> far = tracer.Trace({{2, 2, 5}, {0, 0, -1}});
    ASSERT_TRUE(far);
    EXPECT_EQ(far->shader, 1u);
    ExpectNear(far->sample.point, {2, 2, 0});
    EXPECT_FALSE(tracer.Trace({{9, 9, 5}, {0, 0, -1}})) << "beyond both planes";
    EXPECT_FALSE(tracer.Trace({{0, 0, 5}, {0, 0, 1}})) << "looking away";
}

// Bakes all meshes of the scene into one image. The camera has the image's size and a default
// placement.
host::BakeResult BakeAll(const host::MeshScene& scene, const host::BakeSettings& settings,
                         const host::SampleShader& shader) {
    const host::Camera camera(settings.width, settings.height, {});
    std::vector<size_t> meshes;
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        meshes.push_back(i);
    }
    return host::BakeUvLayout(scene, meshes, camera, shader, settings, {});
}

host::BakeResult BakeAll(const host::MeshScene& scene, const host::BakeSettings& settings,
                         ShadeFunction shade) {
    // The temporary shader lives until the end of this full expression, so it outlasts the bake
    // that refers to it.
    return BakeAll(scene, settings, FunctionShader(shade));
}

TEST(UvBake, TexelEqualsTheShaderAtItsPoint) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("plane.gltf");
    const host_test::GltfMatrix placement = host_test::GltfTranslate(0.5, -1, 2);
    host_test::WriteGltf(path, {host_test::Plane("floor", 2.0)}, {placement}, std::nullopt);
    const host::MeshScene scene = Load(path);
    host::BakeSettings settings;
    settings.width = 16;
    // Width and height differ so that mixing up the axes shows in the result.
    settings.height = 8;
    settings.padding = 0;
    settings.threads = 3;
    const host::BakeResult baked = BakeAll(scene, settings, PaintState);
    ASSERT_EQ(baked.image.width, 16);
    ASSERT_EQ(baked.image.height, 8);
    EXPECT_TRUE(baked.overlaps.empty());

    // Texel (x, y) is the UV (x + 0.5) / 16, 1 - (y + 0.5) / 8, which is the
    // object point (4u - 2, 4v - 2, 0); shade that point directly.
    const host::Mat4 toWorld = FromGltf(placement);
    const host::Mat4 toObject = host::AffineInverse(toWorld);
    const host::Camera camera(16, 8, {});
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 2}, std::pair{15, 7}}) {
        SCOPED_TRACE(x * 100 + y);
        const double u = (x + 0.5) / 16;
        const double v = 1.0 - (y + 0.5) / 8;
        host::ShadingSample sample;
        sample.point = host::TransformPoint(toWorld, {4 * u - 2, 4 * v - 2, 0});
        sample.normal = {0, 0, 1};
        sample.direction = {0, 0, -1};
        // The sample keeps a pointer, so toObject must outlive the shading below.
        sample.worldToObject = &toObject;
        host::HostState state{};
        state.camera = &camera;
        host::ShaderInstance instance;
        host::FillState(state, sample, instance.Function());
        miColor expected{};
        PaintState(&expected, &state.state, nullptr);
        const float* texel = baked.image.Pixel(x, y);
        // PaintState undoes the mapping to object space, so red and green equal the texel's UV.
        // Texel (5, 2) has u = 5.5 / 16 = 0.34375 and v = 1 - 2.5 / 8 = 0.6875; its object point
        // is (-0.625, 0.75), painted as 0.34375 and 0.6875.
        EXPECT_NEAR(texel[0], expected.r, 1e-6);
        EXPECT_NEAR(texel[1], expected.g, 1e-6);
        EXPECT_NEAR(texel[2], 1.0f, 1e-6) << "the normal";
        EXPECT_NEAR(texel[3], 1.0f, 1e-6) << "straight onto the surface";
    }
}

TEST(UvBake, PaddingReachesExactlyKTexels) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("island.gltf");
    TestMesh island = host_test::Plane("island", 1.0);
    for (auto& uv : island.uvs) {
        // 0.25 * 32 = 8 and 0.75 * 32 = 24, so the island's edges fall on texel borders. Each
        // texel is then either wholly covered or not at all, which the exact alpha checks below
        // need.
        uv = {0.25 + uv[0] * 0.5, 0.25 + uv[1] * 0.5};  // texels 8 to 23 of 32
    }
    host_test::WriteGltf(path, {island}, {}, std::nullopt);
    const host::MeshScene scene = Load(path);
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE(k);
        host::BakeSettings settings;
        settings.width = settings.height = 32;
        settings.padding = k;
        settings.samplesPerSide = 2;
        const host::BakeResult baked = BakeAll(scene, settings, PaintState);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float* texel = baked.image.Pixel(x, y);
                // The larger of the two axis distances, 0 inside the island, so padding is a
                // square ring with full corners: (6, 22) is 2 away, and (5, 5) is 3 away and still
                // padded at k = 3.
                const int distance = std::max({8 - x, x - 23, 8 - y, y - 23, 0});
                if (distance == 0) {
                    ASSERT_FLOAT_EQ(texel[3], 1.0f) << x << "," << y << " covered";
                } else if (distance <= k) {
                    ASSERT_EQ(texel[3], 0.0f) << x << "," << y << " padding has no alpha";
                    ASSERT_FLOAT_EQ(texel[2], 1.0f)
                        << x << "," << y << " padding carries the colour";
                } else {
                    // PaintState puts the normal's z of 1 in blue, so blue at 0 shows that no
                    // colour was spread this far.
                    ASSERT_EQ(texel[2], 0.0f) << x << "," << y << " beyond the padding";
                    ASSERT_EQ(texel[3], 0.0f) << x << "," << y;
                }
            }
        }
    }
}

TEST(UvBake, OverlappingIslandsAreNamed) {
    ScratchDirectory scratch;
    TestMesh twice = host_test::Plane("twice", 1.0);
    TestMesh second = host_test::Plane("twice", 1.0);
    for (auto& uv : second.uvs) {
        uv = {uv[0] * 0.5 + 0.25, uv[1] * 0.5};  // lies over the first's lower half
    }
    for (const auto& p : second.positions) {
        // The second plane is lifted by 1, so the two overlap in UV space while their surfaces
        // stay apart.
        twice.positions.push_back({p[0], p[1], p[2] + 1});
    }
    twice.normals.insert(twice.normals.end(), second.normals.begin(), second.normals.end());
    twice.uvs.insert(twice.uvs.end(), second.uvs.begin(), second.uvs.end());
    // The first plane has four vertices, so the second's start at index 4. Its triangles become
    // faces 2 and 3, behind the first's 0 and 1.
    twice.triangles.push_back({4, 5, 6});
    twice.triangles.push_back({4, 6, 7});
    const std::string path = scratch.File("twice.gltf");
    host_test::WriteGltf(path, {twice}, {}, std::nullopt);
    host::BakeSettings settings;
    settings.width = settings.height = 16;
    const host::MeshScene scene = Load(path);
    const host::BakeResult baked = BakeAll(scene, settings, PaintState);
    ASSERT_FALSE(baked.overlaps.empty());
    for (const host::UvOverlap& o : baked.overlaps) {
        // Every reported pair must join the two islands, lower face first. Triangles 0 and 1 share
        // a diagonal, which does not count as an overlap.
        EXPECT_LT(o.firstFace, 2u);
        EXPECT_GE(o.secondFace, 2u);
    }
    const std::string warning = host::DescribeOverlaps(scene, baked);
    EXPECT_EQ(warning.rfind("UV islands overlap in mesh twice: faces 0 and 2", 0), 0u) << warning;

    // The atlas cube's islands and the two triangles of each face only touch.
    const std::string cube = scratch.File("cube.gltf");
    host_test::WriteGltf(cube, {host_test::AtlasCube("cube")}, {}, std::nullopt);
    EXPECT_TRUE(BakeAll(Load(cube), settings, PaintState).overlaps.empty());
}

// The bake's normal output, through the image outputs' own shader: the
// bumped normal in the frame of the mesh's tangents.
TEST(UvBake, NormalMapFollowsTheMeshTangents) {
    struct Case {
        const char* what;
        double degrees;  // placement about Z: turns the tangent frame
        bool mirrorV;    // V runs down the plane: the bitangent is -Y
        ShadeFunction shade;
        HostVec3 normal;  // expected in tangent space
    };
    // The parts of Lean's result along the direction leant to and along the normal, about 0.447
    // and 0.894.
    const double lean = 0.5 / std::sqrt(1.25);
    const double up = 1.0 / std::sqrt(1.25);
    // In the second case the quarter turn takes the tangent to world +Y and the bitangent to world
    // -X. A lean toward world +X is then a lean against the bitangent, so it shows as negative
    // green and leaves red at 0.
    const Case cases[] = {
        {"tangent along world +X", 0.0, false, LeanToX, {lean, 0, up}},
        {"turned a quarter: +X is -V", 90.0, false, LeanToX, {0, -lean, up}},
        {"leaning along +V", 0.0, false, LeanToY, {0, lean, up}},
        {"mirrored V turns green", 0.0, true, LeanToY, {0, -lean, up}},
    };
    host::ShaderLibrary library;
    host::TextureFacts bump;
    bump.loaded = true;
    bump.kind = bump.fileKind = 3;
    std::string error;
    const std::optional<host::OutputDefinition> normal = host::FindOutput("normal", &error);
    ASSERT_TRUE(normal) << error;
    ScratchDirectory scratch;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestMesh plane = host_test::Plane("floor", 1.0);
        if (k.mirrorV) {
            for (auto& uv : plane.uvs) {
                // Flipping V reverses the bitangent but not the tangent, so the same lean toward
                // +Y changes sign in green.
                uv[1] = 1.0 - uv[1];
            }
        }
        const std::string path = scratch.File("plane.gltf");
        host_test::WriteGltf(path, {plane}, {host_test::GltfRotateZScale(k.degrees, 1.0)},
                             std::nullopt);
        library.shade = k.shade;
        host::ShaderInstance main;
        host::OutputShader shader(library, main, {*normal}, bump);
        ASSERT_EQ(shader.Problem(), "");
        host::BakeSettings settings;
        settings.width = settings.height = 4;
        const host::BakeResult baked = BakeAll(Load(path), settings, shader);
        // Four channels of RGBA followed by the three of the normal output.
        ASSERT_EQ(baked.image.channels, 7);
        // Skips the RGBA to reach the normal. The components are compared as signed values, not
        // packed into 0 to 1, so a negative green is expected as it stands.
        const float* texel = baked.image.Pixel(1, 1) + 4;
        EXPECT_NEAR(texel[0], k.normal.x, 1e-5);
        EXPECT_NEAR(texel[1], k.normal.y, 1e-5);
        EXPECT_NEAR(texel[2], k.normal.z, 1e-5);
    }
}

}  // namespace
