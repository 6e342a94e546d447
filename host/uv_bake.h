#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/camera.h"
#include "host/image_region.h"
#include "host/mesh_scene.h"
#include "host/render_job.h"
#include "host/sample_shader.h"

// Baking a texture into a mesh's UV layout. Every texel sample that a
// triangle covers in UV space is shaded at the triangle's point and normal
// there, with the state filled as for a ray straight onto the surface. U
// runs left to right over the image and V bottom to top (row 0 is V = 1).
namespace host {

struct BakeSettings {
    int width = 1024;
    int height = 1024;
    int samplesPerSide = 1;  // N x N samples per texel
    int padding = 8;         // texels the values reach beyond the islands' edges
    int uvSet = 0;
    // The channels that tell coverage (the colour's alpha, an alpha
    // output): 0 in padded texels, which take their neighbours' mean in
    // every other channel.
    std::vector<int> alphaChannels{3};
    ImageRegion region;  // empty: the whole image
    int threads = 1;
};

// Two triangles whose UV images cover the same point.
struct UvOverlap {
    size_t firstMesh = 0;
    size_t firstFace = 0;
    size_t secondMesh = 0;
    size_t secondFace = 0;

    auto operator<=>(const UvOverlap&) const = default;
};

struct BakeResult {
    Image image;                      // the region
    std::vector<UvOverlap> overlaps;  // each pair once, in order
    size_t overlapCount = 0;          // all pairs found (overlaps keeps at most kMaxOverlaps)
    RenderStats stats;
};

inline constexpr size_t kMaxOverlaps = 1000;

// Bakes the meshes (indices into scene.meshes, each at its first placement)
// with one shader into every channel it gives; texels no triangle covers
// or padding reaches are 0. camera gives the camera and raster spaces the
// shader may ask for. Throws std::system_error when a thread cannot be
// started.
BakeResult BakeUvLayout(const MeshScene& scene, const std::vector<size_t>& meshes,
                        const Camera& camera, const SampleShader& shader,
                        const BakeSettings& settings, const ProgressFunction& progress);

// The one-line warning for overlaps, naming meshes and faces; empty for none.
std::string DescribeOverlaps(const MeshScene& scene, const BakeResult& result);

}  // namespace host
