#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// Meshes the model tests make for themselves, and writers of the two
// file forms they are read from: OBJ (no placement) and glTF 2.0, text or
// binary (nodes with matrices, a camera).
namespace host_test {

struct TestMesh {
    std::string name;
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<double, 3>> normals;  // empty: the reader makes them
    std::vector<std::array<double, 2>> uvs;      // empty: no UVs
    std::vector<std::array<unsigned, 3>> triangles;
};

// A sphere of radius about the origin, UV-mapped by longitude (U) and
// latitude (V, 0 at the south pole), with the seam's vertices doubled.
TestMesh UvSphere(const std::string& name, double radius, int segments, int rings);
// The square |x|, |y| <= half in the plane z = 0, facing +Z, U along +X and V
// along +Y over 0..1.
TestMesh Plane(const std::string& name, double half);
// A unit cube whose six faces lie side by side in a 3 x 2 atlas of UV
// space, each face in its own cell with a margin.
TestMesh AtlasCube(const std::string& name);

void WriteObj(const std::string& path, const std::vector<TestMesh>& meshes);

// Column-major, as glTF stores it.
using GltfMatrix = std::array<double, 16>;
GltfMatrix GltfIdentity();
// A rotation about Z by degrees followed by a uniform scale, and a translation.
GltfMatrix GltfRotateZScale(double degrees, double scale);
GltfMatrix GltfTranslate(double x, double y, double z);

struct GltfCamera {
    double yfovRadians = 0.0;
    double aspect = 1.0;
    GltfMatrix matrix;  // the camera looks down its own -Z
};

// One node per mesh, placed by matrices[i] (identity where missing).
void WriteGltf(const std::string& path, const std::vector<TestMesh>& meshes,
               const std::vector<GltfMatrix>& matrices, const std::optional<GltfCamera>& camera);
// The same as a binary glTF (.glb): the document and its buffer in one file.
void WriteGlb(const std::string& path, const std::vector<TestMesh>& meshes,
              const std::vector<GltfMatrix>& matrices, const std::optional<GltfCamera>& camera);

}  // namespace host_test
