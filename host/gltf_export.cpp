/*
 * Builds one Assimp scene in memory from a baked image and the chosen meshes and hands it to
 * Assimp's binary glTF exporter. ExportGltf looks up the channel of each map, encodes the maps as
 * PNG bytes bound to a single material, and then fills the scene with that material, the textures,
 * the meshes and their nodes. Material and textures are tied by position: the reference "*0" means
 * entry 0 of the scene's texture array, so references and array must keep the same order. What is
 * attached to the scene belongs to it and is freed with it.
 */
#include "host/gltf_export.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <assimp/GltfMaterial.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Exporter.hpp>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/view_transform.h"

namespace host {
namespace {

// The channel where each map starts in the image, -1 where it is not.
int MapChannel(const std::vector<MapDefinition>& maps, MapKind kind) {
    // Channel 0 is the coverage, so the first map starts at 1. Maps of 3, 1 and 3 channels start
    // at 1, 4 and 5.
    int channel = 1;
    for (const MapDefinition& map : maps) {
        if (map.kind == kind) {
            return channel;
        }
        channel += map.channels;
    }
    // Callers test for >= 0, since no map can start at a negative channel.
    return -1;
}

// One 8-bit PNG in memory; value(pixel, c) gives channel c of 0..count-1
// as 0..1.
template <typename Value>
bool EncodePng(int width, int height, int count, Value value, std::vector<unsigned char>* png,
               std::string* error) {
    // The writer's bytes go to *png; the name "map.png" only selects the format. The proxy is
    // declared before the writer so that it outlives it.
    OIIO::Filesystem::IOVecOutput proxy(*png);
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create("map.png", &proxy);
    if (!out) {
        *error = "cannot encode a PNG: " + OIIO::geterror();
        return false;
    }
    OIIO::ImageSpec header(width, height, count, OIIO::TypeDesc::UINT8);
    std::vector<float> pixels(static_cast<size_t>(width) * height * count);
    // The cast comes first so that the pixel count is multiplied in size_t and a large image does
    // not overflow int.
    for (size_t p = 0, n = static_cast<size_t>(width) * height; p < n; ++p) {
        for (int c = 0; c < count; ++c) {
            const float v = static_cast<float>(value(p, c));
            // NaN would pass through clamp, so values that are not finite become 0 first; 1.7 is
            // cut to 1.
            pixels[p * count + c] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
        }
    }
    // Closing is part of the test because an encoder may write its last bytes only then.
    if (!out->open("map.png", header) || !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) ||
        !out->close()) {
        *error = "cannot encode a PNG: " + out->geterror();
        return false;
    }
    return true;
}

// The caller owns the result until it is put into a scene.
aiTexture* EmbeddedPng(const std::vector<unsigned char>& png) {
    auto* texture = new aiTexture();
    texture->mWidth = static_cast<unsigned int>(png.size());
    texture->mHeight = 0;  // compressed: mWidth is the byte count
    std::strcpy(texture->achFormatHint, "png");
    auto* bytes = new unsigned char[png.size()];
    std::memcpy(bytes, png.data(), png.size());
    texture->pcData = reinterpret_cast<aiTexel*>(bytes);
    return texture;
}

// Both matrices are row-major with the translation in the last column, so the elements keep their
// places and nothing is transposed.
aiMatrix4x4 ToAssimp(const Mat4& m) {
    return aiMatrix4x4(static_cast<ai_real>(m.m[0][0]), static_cast<ai_real>(m.m[0][1]),
                       static_cast<ai_real>(m.m[0][2]), static_cast<ai_real>(m.m[0][3]),
                       static_cast<ai_real>(m.m[1][0]), static_cast<ai_real>(m.m[1][1]),
                       static_cast<ai_real>(m.m[1][2]), static_cast<ai_real>(m.m[1][3]),
                       static_cast<ai_real>(m.m[2][0]), static_cast<ai_real>(m.m[2][1]),
                       static_cast<ai_real>(m.m[2][2]), static_cast<ai_real>(m.m[2][3]),
                       static_cast<ai_real>(m.m[3][0]), static_cast<ai_real>(m.m[3][1]),
                       static_cast<ai_real>(m.m[3][2]), static_cast<ai_real>(m.m[3][3]));
}

aiVector3D ToAssimp(HostVec3 v) {
    return {static_cast<ai_real>(v.x), static_cast<ai_real>(v.y), static_cast<ai_real>(v.z)};
}

// Normals and the chosen UV set must have at least as many entries as positions, since one index
// walks all three, and uvSet must be a valid index.
aiMesh* MeshOf(const Mesh& source, int uvSet) {
    auto* mesh = new aiMesh();
    mesh->mName = source.name;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = 0;
    const auto count = static_cast<unsigned int>(source.positions.size());
    mesh->mNumVertices = count;
    mesh->mVertices = new aiVector3D[count];
    mesh->mNormals = new aiVector3D[count];
    mesh->mTextureCoords[0] = new aiVector3D[count];
    // Two components mark the coordinates as plain UV pairs; the third number of each vector is
    // just filled with 0.
    mesh->mNumUVComponents[0] = 2;
    const std::vector<MeshUv>& uvs = source.uvSets[static_cast<size_t>(uvSet)];
    for (unsigned int i = 0; i < count; ++i) {
        mesh->mVertices[i] = ToAssimp(source.positions[i]);
        mesh->mNormals[i] = ToAssimp(source.normals[i]);
        // The exporter flips V back to glTF's top-left origin.
        mesh->mTextureCoords[0][i] = {static_cast<ai_real>(uvs[i][0]),
                                      static_cast<ai_real>(uvs[i][1]), 0};
    }
    mesh->mNumFaces = static_cast<unsigned int>(source.triangles.size());
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = 3;
        // Each face owns its index array and deletes it in its destructor, so the three indices
        // need an allocation of their own.
        face.mIndices = new unsigned int[3];
        for (int k = 0; k < 3; ++k) {
            face.mIndices[k] = source.triangles[f][static_cast<size_t>(k)];
        }
    }
    return mesh;
}

}  // namespace

// Each entry of meshes must be a valid index into source.meshes. A false return comes either from
// encoding a texture, before anything is written, or from the exporter itself.
bool ExportGltf(const std::string& path, const MeshScene& source, const std::vector<size_t>& meshes,
                int uvSet, const Image& image, const std::vector<MapDefinition>& maps,
                const std::string& materialName, std::string* error) {
    const int base = MapChannel(maps, MapKind::kBaseColor);
    const int metallic = MapChannel(maps, MapKind::kMetallic);
    const int roughness = MapChannel(maps, MapKind::kRoughness);
    const int normal = MapChannel(maps, MapKind::kNormal);
    const int emission = MapChannel(maps, MapKind::kEmission);
    const int occlusion = MapChannel(maps, MapKind::kAo);
    // Pixels are interleaved: in an image of 8 channels, channel 2 of pixel 10 is element 82.
    const auto at = [&image](size_t pixel, int channel) {
        return image
            .pixels[pixel * static_cast<size_t>(image.channels) + static_cast<size_t>(channel)];
    };

    aiScene scene;
    auto* material = new aiMaterial();
    const aiString name(materialName);
    material->AddProperty(&name, AI_MATKEY_NAME);
    // The textures carry the values; glTF multiplies them by the factors.
    const aiColor4D white(1, 1, 1, 1);
    material->AddProperty(&white, 1, AI_MATKEY_BASE_COLOR);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
    const ai_real one = 1;
    const ai_real zero = 0;
    // Without a metallic map the factor is set to 0, because glTF's default of 1 would make the
    // surface fully metallic.
    material->AddProperty(&(metallic >= 0 ? one : zero), 1, AI_MATKEY_METALLIC_FACTOR);
    material->AddProperty(&one, 1, AI_MATKEY_ROUGHNESS_FACTOR);
    // glTF's emissive factor is black by default and would multiply the texture away, so it is
    // raised to white, but only when there is a map to limit the glow.
    if (emission >= 0) {
        const aiColor3D bright(1, 1, 1);
        material->AddProperty(&bright, 1, AI_MATKEY_COLOR_EMISSIVE);
    }

    std::vector<std::vector<unsigned char>> pngs;
    // Encodes one texture and binds it to the material. The reference is built before push_back,
    // when the size still equals the position the new PNG will take: "*0" for the first, "*1" for
    // the second. A failed encoding adds neither.
    auto embed = [&](aiTextureType type, unsigned int index, auto value, int count) {
        std::vector<unsigned char> png;
        if (!EncodePng(image.width, image.height, count, value, &png, error)) {
            return false;
        }
        const aiString reference("*" + std::to_string(pngs.size()));
        material->AddProperty(&reference, AI_MATKEY_TEXTURE(type, index));
        pngs.push_back(std::move(png));
        return true;
    };
    bool encoded = true;
    // The baked values are linear while glTF reads base colour as sRGB, hence the conversion. In
    // this and the following steps "encoded &&" skips the work after a failure, so error keeps the
    // first reason.
    if (base >= 0) {
        encoded = encoded && embed(
                                 aiTextureType_BASE_COLOR, 0,
                                 [&](size_t p, int c) { return LinearToSrgb(at(p, base + c)); }, 3);
    }
    // glTF has one texture for both maps, so it is written when either exists and the absent one
    // is filled in: roughness with 1, metallic with 0. A roughness of 0.4 alone gives the pixel
    // (0, 0.4, 0). Assimp keeps this texture under the unknown type at index 0.
    if (metallic >= 0 || roughness >= 0) {
        encoded = encoded && embed(
                                 aiTextureType_UNKNOWN, 0,
                                 [&](size_t p, int c) -> double {
                                     if (c == 1) {
                                         return roughness >= 0 ? at(p, roughness) : 1.0;
                                     }
                                     return c == 2 && metallic >= 0 ? at(p, metallic) : 0.0;
                                 },
                                 3);
    }
    // Normal components from -1 to 1 are moved into the 0 to 1 a PNG holds: -1 becomes 0, 0
    // becomes 0.5.
    if (normal >= 0) {
        encoded = encoded && embed(
                                 aiTextureType_NORMALS, 0,
                                 [&](size_t p, int c) { return at(p, normal + c) * 0.5 + 0.5; }, 3);
    }
    if (occlusion >= 0) {
        // Assimp's glTF exporter writes its lightmap as the occlusionTexture,
        // which glTF reads from red.
        encoded = encoded && embed(
                                 aiTextureType_LIGHTMAP, 0,
                                 [&](size_t p, int) { return at(p, occlusion); }, 3);
    }
    if (emission >= 0) {
        encoded =
            encoded && embed(
                           aiTextureType_EMISSIVE, 0,
                           [&](size_t p, int c) { return LinearToSrgb(at(p, emission + c)); }, 3);
    }
    // The material is not attached to the scene yet, so its destructor would not free it here.
    if (!encoded) {
        delete material;
        return false;
    }
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial* [1] { material };
    scene.mNumTextures = static_cast<unsigned int>(pngs.size());
    scene.mTextures = new aiTexture*[pngs.size()];
    // Same order as pngs, so that each "*i" in the material finds its picture.
    for (size_t i = 0; i < pngs.size(); ++i) {
        scene.mTextures[i] = EmbeddedPng(pngs[i]);
    }

    scene.mRootNode = new aiNode("root");
    scene.mNumMeshes = static_cast<unsigned int>(meshes.size());
    scene.mMeshes = new aiMesh*[meshes.size()];
    scene.mRootNode->mNumChildren = scene.mNumMeshes;
    scene.mRootNode->mChildren = new aiNode*[meshes.size()];
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh& mesh = source.meshes[meshes[i]];
        scene.mMeshes[i] = MeshOf(mesh, uvSet);
        auto* node = new aiNode(mesh.name);
        node->mParent = scene.mRootNode;
        node->mNumMeshes = 1;
        // The node refers to the mesh by its place in the exported scene, not in source: if meshes
        // is {2, 5}, mesh 5 gets index 1.
        node->mMeshes = new unsigned int[1]{static_cast<unsigned int>(i)};
        // The first instance of the mesh gives the transform and later ones are not exported. A
        // mesh without any instance keeps the node's identity transform.
        for (const MeshInstance& instance : source.instances) {
            if (instance.mesh == meshes[i]) {
                node->mTransformation = ToAssimp(instance.objectToWorld);
                break;
            }
        }
        scene.mRootNode->mChildren[i] = node;
    }

    // "glb2" is Assimp's identifier for binary glTF 2.0.
    Assimp::Exporter exporter;
    if (exporter.Export(&scene, "glb2", path) != aiReturn_SUCCESS) {
        *error = "cannot write " + path + ": " + exporter.GetErrorString();
        return false;
    }
    return true;
}

}  // namespace host
