/*
 * Prepares a model for rendering or baking and then runs the one that was asked for.
 * PrepareModelJob imports the scene, gives each mesh a texture index, chooses the camera, and
 * checks the mesh to bake or builds the tracer. RenderModel needs a job prepared with the same
 * options: it traces an image when no mesh is to be baked, and otherwise bakes the meshes found
 * earlier. The texture index doubles as the shader index, so the shaders passed in must follow the
 * order of job.textures.
 */
#include "host/model_job.h"

#include <algorithm>

#include "host/model_import.h"
#include "host/scene_camera.h"
#include "host/uv_bake.h"

namespace host {
namespace {

// Lists each name once, in order of first appearance: meshes "body", "body", "wheel" give "body,
// wheel".
std::string MeshList(const MeshScene& scene) {
    std::vector<std::string> names;
    for (const Mesh& mesh : scene.meshes) {
        if (std::find(names.begin(), names.end(), mesh.name) == names.end()) {
            names.push_back(mesh.name);
        }
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

bool FindNamed(const RenderOptions& o, const MeshScene& scene, const std::string& name,
               std::vector<size_t>& found, std::string* error) {
    found = FindMeshes(scene, name);
    if (found.empty()) {
        *error = "no mesh called '" + name + "' in " + o.scene +
                 " (its meshes: " + MeshList(scene) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool PrepareModelJob(const RenderOptions& o, int threads, ModelJob& job, std::string* error) {
    MeshLoadOptions load;
    load.tangentUvSet = o.uvSet;
    if (!ImportMeshScene(o.scene, load, o.importLimits, job.scene, error)) {
        return false;
    }
    // Entry 0 is the general texture, and each mesh starts with it.
    job.textures = {o.texture};
    job.shaderOfMesh.assign(job.scene.meshes.size(), 0);
    for (const MeshTexture& own : o.meshTextures) {
        std::vector<size_t> meshes;
        if (!FindNamed(o, job.scene, own.mesh, meshes, error)) {
            return false;
        }
        // Meshes with the same texture share an entry. With a as the general texture and b, c, b
        // for three meshes, the list is a, b, c and the third mesh gets 1. When two options name
        // one mesh, the later wins.
        auto known = std::find(job.textures.begin(), job.textures.end(), own.texture);
        if (known == job.textures.end()) {
            job.textures.push_back(own.texture);
            // push_back may move the storage, so the iterator is taken afresh.
            known = job.textures.end() - 1;
        }
        for (size_t mesh : meshes) {
            job.shaderOfMesh[mesh] = static_cast<size_t>(known - job.textures.begin());
        }
    }

    CameraOverrides overrides;
    overrides.frame = o.cameraFrame;
    if (o.hasCameraFrom) {
        overrides.from = HostVec3{o.cameraFrom[0], o.cameraFrom[1], o.cameraFrom[2]};
    }
    if (o.hasCameraTo) {
        overrides.to = HostVec3{o.cameraTo[0], o.cameraTo[1], o.cameraTo[2]};
    }
    if (o.fov > 0.0f) {
        overrides.verticalFovDegrees = o.fov;
    }
    job.camera = std::make_unique<Camera>(o.width, o.height,
                                          ChooseCamera(job.scene, overrides, o.width, o.height));

    if (!o.bakeMesh.empty()) {
        if (!FindNamed(o, job.scene, o.bakeMesh, job.bakeMeshes, error)) {
            return false;
        }
        for (size_t mesh : job.bakeMeshes) {
            const size_t sets = job.scene.meshes[mesh].uvSets.size();
            if (sets == 0) {
                *error = "mesh '" + o.bakeMesh + "' has no UVs to bake into";
                return false;
            }
            // A negative set number turns into a huge one in the cast and is refused as well.
            if (static_cast<size_t>(o.uvSet) >= sets) {
                *error = "mesh '" + o.bakeMesh + "' has " + std::to_string(sets) + " UV set" +
                         (sets == 1 ? "" : "s") + ", so --uv-set " + std::to_string(o.uvSet) +
                         " names none";
                return false;
            }
        }
        // One shader serves the whole bake: textures are given by name, and the baked meshes share
        // one name, so they share an index too.
        job.bakeShader = job.shaderOfMesh[job.bakeMeshes.front()];
        if (!NeedsModel(o.maps)) {
            // Leaves job.tracer empty; RenderModel does not need it when a mesh is baked.
            return true;
        }
        // The ao map traces the whole model from the baked surface.
    }
    job.tracer = std::make_unique<RayTracer>(job.scene, *job.camera, job.shaderOfMesh);
    return job.tracer->Build(threads, error);
}

RenderStats RenderModel(const ModelJob& job, const RenderOptions& o,
                        std::span<const SampleShader* const> shaders,
                        const RenderSettings& settings, const ProgressFunction& progress,
                        Image* image, std::string* overlaps) {
    overlaps->clear();
    // A bake may have a tracer too, for the ao map, so the tracer alone does not decide.
    if (job.tracer && o.bakeMesh.empty()) {
        return RenderImage(*job.tracer, shaders, settings, *image, progress);
    }
    BakeSettings bake;
    bake.width = o.width;
    bake.height = o.height;
    bake.samplesPerSide = o.samplesPerSide;
    bake.padding = o.padding;
    bake.uvSet = o.uvSet;
    bake.region = o.region;
    bake.threads = settings.threads;
    // The colour's alpha, then every alpha output's channel; a map set's
    // coverage.
    if (!o.maps.empty()) {
        bake.alphaChannels = {0};
    }
    // The first four channels, 0 to 3, are the colour's, and the outputs follow in order. An
    // output of three channels takes 4 to 6, so an alpha output after it is listed as 7.
    int channel = 4;
    for (const OutputDefinition& output : o.outputs) {
        if (output.kind == OutputKind::kAlpha) {
            bake.alphaChannels.push_back(channel);
        }
        channel += ChannelCount(output);
    }
    BakeResult baked = BakeUvLayout(job.scene, job.bakeMeshes, *job.camera,
                                    *shaders[job.bakeShader], bake, progress);
    *overlaps = DescribeOverlaps(job.scene, baked);
    *image = std::move(baked.image);
    return baked.stats;
}

}  // namespace host
