#pragma once

#include <string>
#include <vector>

#include "host/map_set.h"
#include "host/mesh_scene.h"
#include "host/render_job.h"

// A baked mesh and its map set as a glTF 2.0 binary (--export-gltf), written
// through Assimp's glTF exporter: each baked mesh at its first placement,
// with the baked UV set as its first, and one metallic-roughness material
// whose textures are embedded PNGs: baseColorTexture (sRGB), the
// metallicRoughnessTexture (roughness in green, metallic in blue, as glTF
// packs them), normalTexture (tangent space, green up), occlusionTexture
// (the ao map) and emissiveTexture. A map the set does not hold leaves its texture out and
// keeps glTF's default factor.
namespace host {

// image is a bake's map set (coverage in channel 0, then the maps of maps
// in order). False with a one-line reason on failure.
bool ExportGltf(const std::string& path, const MeshScene& scene, const std::vector<size_t>& meshes,
                int uvSet, const Image& image, const std::vector<MapDefinition>& maps,
                const std::string& materialName, std::string* error);

}  // namespace host
