#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_math.h"

// The user's model as the host renders and bakes it: triangle meshes in
// their own object space, placed in the world by the nodes of the file.
// Read with Assimp, which triangulates, makes smooth normals where the file
// has none, and computes tangents from one UV set.
namespace host {

using MeshUv = std::array<double, 2>;

struct Mesh {
    std::string name;
    int material = -1;                // index into MeshScene::materials; -1 for none
    std::vector<HostVec3> positions;  // object space
    std::vector<HostVec3> normals;    // object space, unit length
    // Per vertex, along +U and +V of the tangent UV set (Assimp's
    // tangent-space step); empty when the mesh has no UVs.
    std::vector<HostVec3> tangents;
    std::vector<HostVec3> bitangents;
    std::vector<std::vector<MeshUv>> uvSets;  // [set][vertex]
    std::vector<std::array<uint32_t, 3>> triangles;
};

// One placement of a mesh by a node of the file.
struct MeshInstance {
    size_t mesh = 0;
    Mat4 objectToWorld;
    Mat4 worldToObject;
};

// A camera of the file, placed by its node.
struct FileCamera {
    std::string name;
    HostVec3 from;
    HostVec3 to;
    HostVec3 up;
    double horizontalFov = 0.0;  // radians, the whole angle
    double aspect = 0.0;         // width / height; 0 when the file gives none
    double verticalFov = 0.0;    // radians, when the file gives it; else 0
};

struct Bounds {
    HostVec3 low{1e300, 1e300, 1e300};
    HostVec3 high{-1e300, -1e300, -1e300};

    bool Empty() const { return low.x > high.x; }
    void Add(HostVec3 p);
};

struct MeshScene {
    std::vector<Mesh> meshes;
    std::vector<MeshInstance> instances;
    // The file's cameras that can be placed, in the file's order; a view
    // looks through the first.
    std::vector<FileCamera> cameras;
    std::vector<std::string> materials;  // names, in the file's order
    Bounds bounds;                       // world space, of every placed mesh
};

struct MeshLoadOptions {
    int tangentUvSet = 0;  // the UV set Assimp's tangents follow
};

// Reads a model file. Meshes without triangles (points, lines) are left
// out. False with a one-line reason when the file cannot be read or holds
// no triangles.
bool LoadMeshScene(const std::string& path, const MeshLoadOptions& options, MeshScene& scene,
                   std::string* error);

// Completes a scene whose meshes and placements (objectToWorld) are filled:
// the inverse placements and the world bounds. False with a one-line reason
// when no triangle is placed.
bool FinishMeshScene(const std::string& path, MeshScene& scene, std::string* error);

// The indices of the meshes called name (a file may split one named mesh
// into several, for example one per material).
std::vector<size_t> FindMeshes(const MeshScene& scene, const std::string& name);

}  // namespace host

namespace host {

// A point on a placed triangle, from the weights of its second and third
// corner (the first gets 1 - b1 - b2).
struct MeshPoint {
    HostVec3 objectPoint;
    HostVec3 objectNormal;  // unit; the face's own where the vertex normals cancel
    HostVec3 worldPoint;
    HostVec3 worldNormal;      // unit
    HostVec3 objectTangent;    // zero without tangents
    HostVec3 objectBitangent;  // zero without tangents
    // The tangent frame in world space: worldTangent unit, perpendicular to
    // worldNormal, along +U (any such direction without tangents); +V is
    // handedness * worldNormal x worldTangent.
    HostVec3 worldTangent;
    double handedness = 1.0;
    bool hasUv = false;
    MeshUv uv{0.0, 0.0};
};

MeshPoint EvaluateMeshPoint(const MeshScene& scene, size_t instance, size_t triangle, double b1,
                            double b2, int uvSet);

}  // namespace host
