// quintrel-render --export-gltf, read back by Assimp: the baked mesh keeps
// its UVs and placement, and its material's textures are the maps written
// beside it, packed as glTF asks (roughness in green, metallic in blue).

#include <assimp/GltfMaterial.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/cli_runner.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::RunProgram;
using host_test::ScratchDirectory;

const std::string kRender = QUINTREL_RENDER;
const std::string kData = QUINTREL_TEST_DATA_DIR;
// The tests bake this model's mesh named "floor", and the first test reads the file again as the
// source of the expected UVs.
const std::string kModel = kData + "/host/cube_on_floor.gltf";

// The embedded texture that the material's texture of type refers to.
DecodedImage EmbeddedTexture(const aiScene& scene, const aiMaterial& material, aiTextureType type,
                             const std::string& scratchFile) {
    // Assimp gives a texture inside a GLB as a reference string, which GetEmbeddedTexture resolves
    // to an entry of the scene's texture array. Each failure here is recorded without ending the
    // test, and the empty image returned then fails the validity check in ExpectSameChannel.
    aiString path;
    if (material.GetTexture(type, 0, &path) != aiReturn_SUCCESS) {
        ADD_FAILURE() << "no texture of type " << type;
        return {};
    }
    const aiTexture* texture = scene.GetEmbeddedTexture(path.C_Str());
    // Assimp marks a texture kept in its compressed file form with a height of 0. Its mWidth is
    // then the number of bytes at pcData, not a width in pixels, and the write below relies on
    // that.
    if (texture == nullptr || texture->mHeight != 0) {
        ADD_FAILURE() << path.C_Str() << " is not an embedded compressed texture";
        return {};
    }
    EXPECT_STREQ(texture->achFormatHint, "png");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadImage opens it.
    std::ofstream(scratchFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(texture->pcData), texture->mWidth);
    return ReadImage(scratchFile);
}

// Compares a texture from the GLB with a map file, pixel by pixel and exactly. A packedChannel of
// 0 or more picks the one channel of packed that must hold the map's value; a negative one pairs
// the channels by index. The function returns void because the ASSERT macros need that, so a
// failed assertion leaves only this function and the caller goes on to its next map.
void ExpectSameChannel(const DecodedImage& packed, int packedChannel, const DecodedImage& map,
                       const char* what) {
    ASSERT_TRUE(packed.valid && map.valid) << what;
    ASSERT_EQ(packed.width, map.width);
    ASSERT_EQ(packed.height, map.height);
    int different = 0;
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x) {
            // A one-channel map is compared once per pixel, any other in its first three channels,
            // so alpha is left out. With packedChannel 1 and a three-channel map, red, green and
            // blue of the map must each equal the packed green.
            for (int c = 0; c < (map.channels == 1 ? 1 : 3); ++c) {
                const int p = packedChannel >= 0 ? packedChannel : c;
                // Mismatches are counted rather than reported one by one: a wholly wrong 32x32
                // colour map gives one failure with a count of up to 3072.
                different += packed.Pixel(x, y)[p] != map.Pixel(x, y)[c] ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(different, 0) << what;
}

TEST(GltfExport, AssimpReadsTheBakedMeshAndItsMaps) {
    ScratchDirectory scratch;
    const std::string glb = scratch.File("floor.glb");
    // The GLB and the image maps come from the same run, so the comparisons below hold the packed
    // textures against files baked with identical settings.
    const ProcessResult run = RunProgram(
        kRender, {kData + "/python/bump_bricks_root.tdf", "--scene", kModel, "--bake", "floor",
                  "--res", "32", "32", "--export-gltf", glb, "-o", scratch.File("floor.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The importer owns the scene it returns, so it has to outlive every use of scene, mesh and
    // material below.
    Assimp::Importer importer;
    // With this flag Assimp also checks the structure it has built, and a scene that fails the
    // check comes back as null.
    const aiScene* scene = importer.ReadFile(glb, aiProcess_ValidateDataStructure);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    // Five textures carry six maps: base colour, normal, emission and occlusion have one each,
    // while roughness and metallic share the fifth.
    EXPECT_EQ(scene->mNumTextures, 5u);
    const aiMesh& mesh = *scene->mMeshes[0];
    EXPECT_STREQ(mesh.mName.C_Str(), "floor");
    ASSERT_TRUE(mesh.HasTextureCoords(0));

    // The UVs come back as Assimp reads them from the source file.
    Assimp::Importer sourceImporter;
    // Joining identical vertices gives the source an indexed vertex list, which the export has to
    // match in both count and order, since the loop below pairs vertices by index.
    const aiScene* source = sourceImporter.ReadFile(kModel, aiProcess_JoinIdenticalVertices);
    ASSERT_NE(source, nullptr);
    const aiMesh* floor = nullptr;
    for (unsigned int i = 0; i < source->mNumMeshes; ++i) {
        if (std::string(source->mMeshes[i]->mName.C_Str()) == "floor") {
            floor = source->mMeshes[i];
        }
    }
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(mesh.mNumVertices, floor->mNumVertices);
    for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
        // Both files pass through Assimp, so whatever it does to the V axis on import is the same
        // on both sides and cancels out.
        EXPECT_NEAR(mesh.mTextureCoords[0][v].x, floor->mTextureCoords[0][v].x, 1e-6);
        EXPECT_NEAR(mesh.mTextureCoords[0][v].y, floor->mTextureCoords[0][v].y, 1e-6);
    }

    // Assimp adds a default material of its own after the file's.
    ASSERT_LT(mesh.mMaterialIndex, scene->mNumMaterials);
    const aiMaterial& material = *scene->mMaterials[mesh.mMaterialIndex];
    aiString name;
    material.Get(AI_MATKEY_NAME, name);
    EXPECT_STREQ(name.C_Str(), "Bump Bricks");
    // Starting at -1 keeps a factor that was not read from passing as the expected 1.
    ai_real metallic = -1;
    ai_real roughness = -1;
    EXPECT_EQ(material.Get(AI_MATKEY_METALLIC_FACTOR, metallic), aiReturn_SUCCESS);
    EXPECT_EQ(material.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness), aiReturn_SUCCESS);
    // glTF multiplies the texture by these factors, so only 1 leaves the baked values as they are.
    EXPECT_EQ(metallic, 1);
    EXPECT_EQ(roughness, 1);
    aiColor3D emissive;
    material.Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
    // glTF's emissive factor is black by default, which would switch the emission map off, so the
    // file has to set it to white.
    EXPECT_EQ(emissive, aiColor3D(1, 1, 1));

    ExpectSameChannel(
        EmbeddedTexture(*scene, material, aiTextureType_BASE_COLOR, scratch.File("base.png")), -1,
        ReadImage(scratch.File("floor_basecolor.png")), "base colour");
    ExpectSameChannel(
        EmbeddedTexture(*scene, material, aiTextureType_NORMALS, scratch.File("normal.png")), -1,
        ReadImage(scratch.File("floor_normal.png")), "normal");
    ExpectSameChannel(
        EmbeddedTexture(*scene, material, aiTextureType_EMISSIVE, scratch.File("emissive.png")), -1,
        ReadImage(scratch.File("floor_emission.png")), "emission");
    // glTF's occlusionTexture, which Assimp reads as its lightmap, in red.
    ExpectSameChannel(
        EmbeddedTexture(*scene, material, aiTextureType_LIGHTMAP, scratch.File("occlusion.png")), 0,
        ReadImage(scratch.File("floor_ao.png")), "occlusion");
    // Assimp keeps glTF's metallicRoughnessTexture as its UNKNOWN texture
    // (AI_MATKEY_GLTF_PBRMETALLICROUGHNESS_METALLICROUGHNESS_TEXTURE).
    const DecodedImage packed =
        EmbeddedTexture(*scene, material, aiTextureType_UNKNOWN, scratch.File("mr.png"));
    ExpectSameChannel(packed, 1, ReadImage(scratch.File("floor_roughness.png")), "roughness");
    ExpectSameChannel(packed, 2, ReadImage(scratch.File("floor_metallic.png")), "metallic");
    // The bricks' relief is in the normal texture.
    const DecodedImage normal = ReadImage(scratch.File("normal.png"));
    // EmbeddedTexture left normal.png in the scratch folder when the normals were compared. A
    // normal with no tilt in X is stored as 128 in red (0 maps to 127.5, rounded up), so any other
    // value is a slope. An unreadable image has no pixels to count and fails the check as well.
    int tilted = 0;
    for (size_t i = 0; i + 3 < normal.rgba.size(); i += 4) {
        tilted += normal.rgba[i] != 128 ? 1 : 0;
    }
    EXPECT_GT(tilted, 10);
}

TEST(GltfExport, OptionErrors) {
    // Each message is a fragment to be found somewhere in the error output, and each case must end
    // with exit code 2.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } kCases[] = {
        {{"--scene", kModel, "--export-gltf", "out.glb"}, "--export-gltf: needs --bake"},
        {{"--scene", kModel, "--bake", "floor", "--export-gltf", "out.gltf"},
         "does not end in .glb"},
        {{"--scene", kModel, "--bake", "floor", "--export-gltf", "out.glb", "--tile", "0/2"},
         "cannot be used together"},
    };
    for (const auto& test : kCases) {
        std::vector<std::string> arguments{kData + "/python/bump_bricks_root.tdf"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const ProcessResult run = RunProgram(kRender, arguments);
        EXPECT_EQ(run.exitCode, 2) << test.message;
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
    }
}

}  // namespace
