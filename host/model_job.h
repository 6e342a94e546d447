#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/camera.h"
#include "host/mesh_scene.h"
#include "host/ray_tracer.h"
#include "host/render_job.h"
#include "host/render_options.h"
#include "host/sample_shader.h"

// What a run of quintrel-render on the user's model (--scene) prepares
// once, before its frames: the model, its camera, the texture of every mesh
// and, for a view, the tracer; for a bake, the meshes baked.
namespace host {

struct ModelJob {
    MeshScene scene;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<RayTracer> tracer;  // null for a bake
    // Texture files, one shader instance each: [0] the main texture.
    std::vector<std::string> textures;
    std::vector<size_t> shaderOfMesh;  // per mesh of scene, an index into textures
    std::vector<size_t> bakeMeshes;    // the meshes called options.bakeMesh
    size_t bakeShader = 0;
};

// Loads options.scene and prepares the job. False with a one-line reason:
// the file does not read, a named mesh is not in it, a baked mesh has no
// UVs (or not the set asked for), or Embree cannot build.
bool PrepareModelJob(const RenderOptions& options, int threads, ModelJob& job, std::string* error);

// Renders the view, or bakes, one frame of the job into image: shaders[i]
// shades the meshes of job.textures[i]. overlaps receives a bake's warning
// about overlapping UV islands (empty for none). Throws as RenderImage and
// BakeUvLayout do.
RenderStats RenderModel(const ModelJob& job, const RenderOptions& options,
                        std::span<const SampleShader* const> shaders,
                        const RenderSettings& settings, const ProgressFunction& progress,
                        Image* image, std::string* overlaps);

}  // namespace host
