#pragma once

#include <string>

#include "host/mesh_scene.h"

// What --list prints about a model: one line per record, tab-separated
// KEY=VALUE fields after the record's kind, for scripts (awk -F'\t') and
// people alike.
namespace host {

// The lines: "scene" (counts and the world bounds), then a "mesh" line per
// mesh (its world bounds over every placement), a "camera" line per camera
// and a "material" line per material. Control characters in names are
// written as '?'.
std::string DescribeScene(const MeshScene& scene);

}  // namespace host
