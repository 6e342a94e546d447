/*
 * Reads a model file through Assimp into plain meshes, instances, cameras and material names, and
 * interpolates surface points on the result. LoadMeshScene copies the meshes first, because the
 * node walk needs to know which of them survived; cameras come after the walk, since they take
 * their placement from its transforms. FinishMeshScene then derives the inverse transforms and the
 * bounds. EvaluateMeshPoint uses those inverses for its normals, so a scene must be finished
 * before points are evaluated on it.
 */
#include "host/mesh_scene.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace host {
namespace {

// Nodes beyond this count are not followed: a file whose node pointers loop
// cannot keep the walk going.
constexpr size_t kMaxNodes = 1 << 22;

HostVec3 FromAi(const aiVector3D& v) {
    return {v.x, v.y, v.z};
}

Mat4 FromAi(const aiMatrix4x4& a) {
    // Both are row-major and act on column vectors.
    const ai_real* rows[4] = {&a.a1, &a.b1, &a.c1, &a.d1};
    Mat4 m;
    // Indexing a whole row from the address of its first element relies on aiMatrix4x4 keeping the
    // four values of a row next to each other.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m.m[i][j] = rows[i][j];
        }
    }
    return m;
}

bool Finite(HostVec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A zero or non-finite normal becomes the zero vector, so it adds nothing when EvaluateMeshPoint
// blends the corners.
HostVec3 UnitOrZero(HostVec3 v) {
    const double length = Length(v);
    return length > 0.0 && std::isfinite(length) ? v * (1.0 / length) : HostVec3{};
}

// The index is the mesh's number in the file, not its place in scene.meshes, so skipped meshes do
// not shift the generated names.
std::string MeshName(const aiMesh& mesh, const std::string& nodeName, size_t index) {
    if (mesh.mName.length > 0) {
        return mesh.mName.C_Str();
    }
    if (!nodeName.empty()) {
        return nodeName;
    }
    return "mesh" + std::to_string(index);
}

// Copies the triangles of an Assimp mesh; false when it has none.
bool CopyMesh(const aiMesh& in, Mesh& out) {
    if (in.mVertices == nullptr || in.mNumVertices == 0) {
        return false;
    }
    // Every vertex is kept, even one with a non-finite position, so that the file's face indices
    // stay valid without remapping. The triangles that use such a vertex are dropped below
    // instead.
    out.positions.resize(in.mNumVertices);
    out.normals.resize(in.mNumVertices);
    for (unsigned i = 0; i < in.mNumVertices; ++i) {
        out.positions[i] = FromAi(in.mVertices[i]);
        out.normals[i] = in.mNormals != nullptr ? UnitOrZero(FromAi(in.mNormals[i])) : HostVec3{};
    }
    for (unsigned set = 0; set < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++set) {
        if (in.mTextureCoords[set] == nullptr) {
            break;  // sets are packed from 0
        }
        std::vector<MeshUv> uvs(in.mNumVertices);
        for (unsigned i = 0; i < in.mNumVertices; ++i) {
            uvs[i] = {in.mTextureCoords[set][i].x, in.mTextureCoords[set][i].y};
        }
        out.uvSets.push_back(std::move(uvs));
    }
    // Left empty when the mesh has no UVs or no tangent frame; EvaluateMeshPoint tests for that
    // before it blends them.
    if (!out.uvSets.empty() && in.mTangents != nullptr && in.mBitangents != nullptr) {
        out.tangents.resize(in.mNumVertices);
        out.bitangents.resize(in.mNumVertices);
        for (unsigned i = 0; i < in.mNumVertices; ++i) {
            out.tangents[i] = FromAi(in.mTangents[i]);
            out.bitangents[i] = FromAi(in.mBitangents[i]);
        }
    }
    for (unsigned f = 0; f < in.mNumFaces; ++f) {
        const aiFace& face = in.mFaces[f];
        // Larger polygons were already split by the triangulation step, so what this skips is
        // points, lines and degenerate faces.
        if (face.mNumIndices != 3) {
            continue;
        }
        const std::array<uint32_t, 3> t{face.mIndices[0], face.mIndices[1], face.mIndices[2]};
        // The indices must be checked before the positions are looked up with them just below.
        if (t[0] >= in.mNumVertices || t[1] >= in.mNumVertices || t[2] >= in.mNumVertices) {
            continue;
        }
        if (!Finite(out.positions[t[0]]) || !Finite(out.positions[t[1]]) ||
            !Finite(out.positions[t[2]])) {
            continue;
        }
        out.triangles.push_back(t);
    }
    return !out.triangles.empty();
}

// The world transform of every node, walked without recursion.
void PlaceMeshes(const aiScene& in, const std::vector<int>& meshIndex, MeshScene& scene,
                 std::vector<std::pair<const aiNode*, Mat4>>& placed) {
    // Each entry carries its node's finished world transform, the parent's times the node's own. A
    // child moved 3 along x under a root moved 2 along x is placed at 5.
    std::vector<std::pair<const aiNode*, Mat4>> pending{
        {in.mRootNode, FromAi(in.mRootNode->mTransformation)}};
    std::unordered_set<const aiNode*> seen;
    while (!pending.empty() && seen.size() < kMaxNodes) {
        auto [node, toWorld] = pending.back();
        pending.pop_back();
        // A node reached a second time is skipped, which ends loops and also means a shared node
        // is placed just once.
        if (node == nullptr || !seen.insert(node).second) {
            continue;
        }
        placed.emplace_back(node, toWorld);
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const unsigned m = node->mMeshes[i];
            // A negative entry marks a mesh that was not copied, so the node gets no instance for
            // it.
            if (m < meshIndex.size() && meshIndex[m] >= 0) {
                MeshInstance instance;
                instance.mesh = static_cast<size_t>(meshIndex[m]);
                instance.objectToWorld = toWorld;
                scene.instances.push_back(instance);
            }
        }
        // Pushed last to first, because the stack pops from its end: children are then visited in
        // file order. That order decides the order of the instances and which of several nodes
        // with the same name comes first.
        for (unsigned i = node->mNumChildren; i-- > 0;) {
            const aiNode* child = node->mChildren[i];
            if (child != nullptr) {
                pending.emplace_back(child, toWorld * FromAi(child->mTransformation));
            }
        }
    }
}

// A camera is placed by the first node of its name.
using NodePlacements = std::unordered_map<std::string, Mat4>;

std::optional<FileCamera> PlaceCamera(const aiCamera& camera, const NodePlacements& nodes) {
    const auto node = nodes.find(camera.mName.C_Str());
    const Mat4 toWorld = node != nodes.end() ? node->second : Mat4{};
    FileCamera out;
    out.name = camera.mName.C_Str();
    out.from = TransformPoint(toWorld, FromAi(camera.mPosition));
    // The look-at value is a direction, so it is transformed without the translation and added to
    // the transformed position to give a target point.
    out.to = out.from + TransformVector(toWorld, FromAi(camera.mLookAt));
    out.up = TransformVector(toWorld, FromAi(camera.mUp));
    out.horizontalFov = camera.mHorizontalFOV;
    out.aspect = camera.mAspect;
    // The field of view is in radians. Writing the range test as a negation also rejects NaN, for
    // which both comparisons are false.
    if (!Finite(out.from) || !Finite(out.to) || !Finite(out.up) ||
        !(out.horizontalFov > 0.0 && out.horizontalFov < M_PI)) {
        return std::nullopt;
    }
    if (!(out.aspect > 0.0 && std::isfinite(out.aspect))) {
        // Zero stands for an unknown aspect, and FindCameras divides by the aspect only when it is
        // positive.
        out.aspect = 0.0;
    }
    return out;
}

std::vector<FileCamera> FindCameras(const aiScene& in, const std::string& path,
                                    const std::vector<std::pair<const aiNode*, Mat4>>& placed) {
    std::vector<FileCamera> cameras;
    if (in.mCameras == nullptr || in.mNumCameras == 0) {
        return cameras;
    }
    NodePlacements nodes;
    for (const auto& [node, transform] : placed) {
        // emplace leaves an existing entry alone, so the first node placed under a name wins over
        // later ones.
        nodes.emplace(node->mName.C_Str(), transform);
    }
    // Assimp 5.2 reads a glTF camera's vertical angle times its aspect as the
    // horizontal angle; undo that to keep the file's own vertical angle.
    const std::string extension = path.substr(std::min(path.size(), path.rfind('.') + 1));
    // In a path without a dot, rfind returns npos and adding 1 wraps it to 0, so the whole path is
    // compared as the extension.
    const bool gltf =
        extension == "gltf" || extension == "glb" || extension == "GLTF" || extension == "GLB";
    for (unsigned i = 0; i < in.mNumCameras; ++i) {
        if (in.mCameras[i] == nullptr) {
            continue;
        }
        std::optional<FileCamera> camera = PlaceCamera(*in.mCameras[i], nodes);
        if (!camera) {
            continue;
        }
        if (gltf && camera->aspect > 0.0) {
            // A vertical angle of 0.8 with an aspect of 1.5 arrives as 1.2, and 1.2 / 1.5 gives
            // 0.8 back.
            camera->verticalFov = camera->horizontalFov / camera->aspect;
        }
        cameras.push_back(*camera);
    }
    return cameras;
}

// Yields one name per material slot, with a placeholder where the name cannot be read, so that
// Mesh::material can index the list directly.
std::vector<std::string> MaterialNames(const aiScene& in) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < in.mNumMaterials && in.mMaterials != nullptr; ++i) {
        aiString name;
        if (in.mMaterials[i] == nullptr ||
            in.mMaterials[i]->Get(AI_MATKEY_NAME, name) != aiReturn_SUCCESS) {
            name.Set("material" + std::to_string(i));
        }
        names.emplace_back(name.C_Str());
    }
    return names;
}

}  // namespace

void Bounds::Add(HostVec3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
}

// The importer owns the aiScene and frees it on return, so everything the scene keeps has to be
// copied out. A failed read leaves the caller's scene untouched, while a failure in
// FinishMeshScene leaves it already overwritten. On failure error is written without a null check,
// so it must point to a string.
bool LoadMeshScene(const std::string& path, const MeshLoadOptions& options, MeshScene& scene,
                   std::string* error) {
    Assimp::Importer importer;
    // Tangents follow the direction of one UV set, so the set must be chosen before ReadFile
    // computes them.
    importer.SetPropertyInteger(AI_CONFIG_PP_CT_TEXTURE_CHANNEL_INDEX, options.tangentUvSet);
    // Used by the sort-by-type step, which discards point and line primitives instead of splitting
    // them into meshes of their own.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Validation first: Assimp's later steps assert on malformed data.
    const aiScene* in =
        importer.ReadFile(path, aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                    aiProcess_SortByPType | aiProcess_JoinIdenticalVertices |
                                    aiProcess_GenSmoothNormals | aiProcess_CalcTangentSpace);
    if (in == nullptr) {
        *error = "cannot read " + path + ": " + importer.GetErrorString();
        return false;
    }
    if (in->mRootNode == nullptr) {
        *error = "cannot read " + path + ": the file has no nodes";
        return false;
    }
    scene = MeshScene{};
    std::vector<int> meshIndex(in->mNumMeshes, -1);
    // Names come from the first node that places a mesh, when the mesh has none.
    std::vector<std::string> nodeNames(in->mNumMeshes);
    {
        // A separate walk, because the names are needed while the meshes are copied, before
        // PlaceMeshes can run. It visits nodes in the same order as PlaceMeshes.
        std::vector<const aiNode*> pending{in->mRootNode};
        std::unordered_set<const aiNode*> seen;
        while (!pending.empty() && seen.size() < kMaxNodes) {
            const aiNode* node = pending.back();
            pending.pop_back();
            if (node == nullptr || !seen.insert(node).second) {
                continue;
            }
            for (unsigned i = 0; i < node->mNumMeshes; ++i) {
                const unsigned m = node->mMeshes[i];
                // A node without a name leaves the slot empty, so a later named node can still
                // fill it.
                if (m < nodeNames.size() && nodeNames[m].empty()) {
                    nodeNames[m] = node->mName.C_Str();
                }
            }
            for (unsigned i = node->mNumChildren; i-- > 0;) {
                pending.push_back(node->mChildren[i]);
            }
        }
    }
    for (unsigned m = 0; m < in->mNumMeshes; ++m) {
        if (in->mMeshes[m] == nullptr) {
            continue;
        }
        Mesh mesh;
        mesh.name = MeshName(*in->mMeshes[m], nodeNames[m], m);
        if (in->mMeshes[m]->mMaterialIndex < in->mNumMaterials) {
            mesh.material = static_cast<int>(in->mMeshes[m]->mMaterialIndex);
        }
        if (CopyMesh(*in->mMeshes[m], mesh)) {
            // Maps the file's mesh numbers to places in scene.meshes. If the second of three
            // meshes has no triangles, the entries are 0, -1, 1.
            meshIndex[m] = static_cast<int>(scene.meshes.size());
            scene.meshes.push_back(std::move(mesh));
        }
    }
    std::vector<std::pair<const aiNode*, Mat4>> placed;
    PlaceMeshes(*in, meshIndex, scene, placed);
    scene.cameras = FindCameras(*in, path, placed);
    scene.materials = MaterialNames(*in);
    return FinishMeshScene(path, scene, error);
}

// Recomputes the bounds from nothing and overwrites each inverse, so it can be run again after
// instances change. Every instance.mesh must already be a valid index, and path serves only the
// error text.
bool FinishMeshScene(const std::string& path, MeshScene& scene, std::string* error) {
    scene.bounds = Bounds{};
    for (MeshInstance& instance : scene.instances) {
        instance.worldToObject = AffineInverse(instance.objectToWorld);
        // All vertices of the mesh count, including those that no triangle uses, and they are
        // transformed anew for each instance.
        for (const HostVec3& p : scene.meshes[instance.mesh].positions) {
            const HostVec3 world = TransformPoint(instance.objectToWorld, p);
            if (Finite(world)) {
                scene.bounds.Add(world);
            }
        }
    }
    if (scene.instances.empty() || scene.bounds.Empty()) {
        *error = path + " holds no triangles";
        return false;
    }
    return true;
}

// Names need not be unique, so every match is returned, in scene order; an unknown name gives an
// empty list.
std::vector<size_t> FindMeshes(const MeshScene& scene, const std::string& name) {
    std::vector<size_t> found;
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        if (scene.meshes[i].name == name) {
            found.push_back(i);
        }
    }
    return found;
}

}  // namespace host

namespace host {

// Blends the corner values in object space, then carries the results to world space. The instance
// and triangle indices are not checked, so they must come from this scene.
MeshPoint EvaluateMeshPoint(const MeshScene& scene, size_t instance, size_t triangle, double b1,
                            double b2, int uvSet) {
    const MeshInstance& placed = scene.instances[instance];
    const Mesh& mesh = scene.meshes[placed.mesh];
    const std::array<uint32_t, 3>& t = mesh.triangles[triangle];
    // b1 and b2 weigh the second and third corners and the first takes the rest: 0.25 and 0.25
    // leave it 0.5.
    const double w[3] = {1.0 - b1 - b2, b1, b2};
    const auto mix = [&](const std::vector<HostVec3>& values) {
        return values[t[0]] * w[0] + values[t[1]] * w[1] + values[t[2]] * w[2];
    };
    MeshPoint point;
    point.objectPoint = mix(mesh.positions);
    point.objectNormal = Normalized(mix(mesh.normals));
    // Catches corner normals that are missing or cancel out, and NaN through the negated test. The
    // triangle's own normal replaces them, facing the side from which its corners run
    // counter-clockwise.
    if (!(Length(point.objectNormal) > 0.5)) {
        const HostVec3 p0 = mesh.positions[t[0]];
        point.objectNormal =
            Normalized(CrossProduct(mesh.positions[t[1]] - p0, mesh.positions[t[2]] - p0));
    }
    if (!mesh.tangents.empty()) {
        point.objectTangent = mix(mesh.tangents);
        point.objectBitangent = mix(mesh.bitangents);
    }
    // With a set the mesh lacks, the point is still returned, only without hasUv being set.
    if (uvSet >= 0 && static_cast<size_t>(uvSet) < mesh.uvSets.size()) {
        const std::vector<MeshUv>& uvs = mesh.uvSets[static_cast<size_t>(uvSet)];
        point.hasUv = true;
        for (int i = 0; i < 2; ++i) {
            point.uv[i] = uvs[t[0]][i] * w[0] + uvs[t[1]][i] * w[1] + uvs[t[2]][i] * w[2];
        }
    }
    point.worldPoint = TransformPoint(placed.objectToWorld, point.objectPoint);
    // Normals go through the inverse, because a non-uniform scale would otherwise tilt them off
    // the surface. Doubling x turns a normal along (1, 1, 0) towards (0.5, 1, 0).
    point.worldNormal = Normalized(TransformNormal(placed.worldToObject, point.objectNormal));
    const HostVec3 n = point.worldNormal;
    HostVec3 tangent = TransformVector(placed.objectToWorld, point.objectTangent);
    // Interpolation and scaling can lean the tangent out of the surface, so its part along the
    // normal is removed.
    tangent = tangent - n * DotProduct(n, tangent);
    if (Length(tangent) > 1e-12) {
        point.worldTangent = Normalized(tangent);
    } else {
        // Any direction in the surface will do here, but the axis must not be nearly parallel to
        // the normal, or the cross product would vanish. For n = (0, 0, 1) the x axis is taken and
        // the tangent becomes (0, -1, 0).
        const HostVec3 axis = std::fabs(n.x) < 0.9 ? HostVec3{1, 0, 0} : HostVec3{0, 1, 0};
        point.worldTangent = Normalized(CrossProduct(axis, n));
    }
    const HostVec3 bitangent = TransformVector(placed.objectToWorld, point.objectBitangent);
    // Compares the bitangent rebuilt from normal and tangent with the mesh's own. Without mesh
    // bitangents the comparison does not come out negative on a zero vector, and the default
    // handedness stays.
    if (DotProduct(CrossProduct(n, point.worldTangent), bitangent) < 0.0) {
        point.handedness = -1.0;  // a mirrored UV layout
    }
    return point;
}

}  // namespace host
