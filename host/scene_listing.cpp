/*
 * Describes a loaded scene as lines of tab-separated key=value fields: one for the scene, then one
 * per mesh, camera and material. Placement counts, world bounds and material users are gathered
 * first, because the mesh and material lines print totals that need a full pass over the instances
 * and meshes.
 */
#include "host/scene_listing.h"

#include <charconv>
#include <cmath>

namespace host {
namespace {

constexpr double kDegrees = 180.0 / M_PI;

std::string Number(double value) {
    // The shortest text that reads back as the same float fits well within 32 characters, so the
    // conversion's error code needs no check.
    char digits[32];
    // Figures are written the same whatever the locale; 7 digits are plenty.
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value)).ptr;
    return std::string(digits, end);
}

std::string Point(HostVec3 p) {
    return Number(p.x) + "," + Number(p.y) + "," + Number(p.z);
}

std::string Name(const std::string& name) {
    std::string text = name;
    for (char& c : text) {
        // Tabs and newlines in a name would split a field or a line. The cast keeps bytes of UTF-8
        // text, negative where char is signed, from counting as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return text;
}

std::string BoundsFields(const Bounds& bounds) {
    // Without bounds both fields are left out, as for a mesh that no instance places.
    if (bounds.Empty()) {
        return "";
    }
    return "\tlow=" + Point(bounds.low) + "\thigh=" + Point(bounds.high);
}

}  // namespace

std::string DescribeScene(const MeshScene& scene) {
    std::vector<Bounds> meshBounds(scene.meshes.size());
    std::vector<size_t> placements(scene.meshes.size(), 0);
    for (const MeshInstance& instance : scene.instances) {
        // instance.mesh is used directly as an index, so it must be below the mesh count.
        ++placements[instance.mesh];
        for (const HostVec3& p : scene.meshes[instance.mesh].positions) {
            // Bounds are taken in world space over all placements: a mesh placed twice gets one
            // box around both copies.
            const HostVec3 world = TransformPoint(instance.objectToWorld, p);
            // A NaN or infinite position is skipped so that it cannot spoil the box, though it
            // still counts as a vertex.
            if (std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z)) {
                meshBounds[instance.mesh].Add(world);
            }
        }
    }
    std::vector<size_t> users(scene.materials.size(), 0);
    for (const Mesh& mesh : scene.meshes) {
        // A negative or out-of-range index means no material: it adds to no count, and the mesh
        // line leaves its material field blank.
        if (mesh.material >= 0 && static_cast<size_t>(mesh.material) < users.size()) {
            ++users[static_cast<size_t>(mesh.material)];
        }
    }

    std::string text = "scene\tmeshes=" + std::to_string(scene.meshes.size()) +
                       "\tcameras=" + std::to_string(scene.cameras.size()) +
                       "\tmaterials=" + std::to_string(scene.materials.size()) +
                       BoundsFields(scene.bounds) + "\n";
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const Mesh& mesh = scene.meshes[i];
        const bool hasMaterial =
            mesh.material >= 0 && static_cast<size_t>(mesh.material) < scene.materials.size();
        text += "mesh\tname=" + Name(mesh.name) +
                "\ttriangles=" + std::to_string(mesh.triangles.size()) +
                "\tvertices=" + std::to_string(mesh.positions.size()) +
                "\tuv_sets=" + std::to_string(mesh.uvSets.size()) + "\tmaterial=" +
                (hasMaterial ? Name(scene.materials[static_cast<size_t>(mesh.material)]) : "") +
                "\tplacements=" + std::to_string(placements[i]) + BoundsFields(meshBounds[i]) +
                "\n";
    }
    for (const FileCamera& camera : scene.cameras) {
        text += "camera\tname=" + Name(camera.name) + "\tfrom=" + Point(camera.from) +
                "\tto=" + Point(camera.to) + "\tup=" + Point(camera.up) +
                "\thorizontal_fov=" + Number(camera.horizontalFov * kDegrees);
        double vertical = camera.verticalFov;
        // A missing vertical angle is derived from the horizontal one, both in radians: 90 degrees
        // at aspect 2 gives 2 * atan(0.5), about 53.13 degrees. With no aspect either, the field
        // is omitted.
        if (!(vertical > 0.0) && camera.aspect > 0.0) {
            vertical = 2.0 * std::atan(std::tan(camera.horizontalFov * 0.5) / camera.aspect);
        }
        if (vertical > 0.0) {
            text += "\tvertical_fov=" + Number(vertical * kDegrees);
        }
        text += "\n";
    }
    for (size_t i = 0; i < scene.materials.size(); ++i) {
        text += "material\tname=" + Name(scene.materials[i]) +
                "\tmeshes=" + std::to_string(users[i]) + "\n";
    }
    return text;
}

}  // namespace host
