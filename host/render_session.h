#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/camera.h"
#include "host/environment_map.h"
#include "host/ground_plane.h"
#include "host/map_shader.h"
#include "host/output_shading.h"
#include "host/pbr_look.h"
#include "host/render_job.h"
#include "host/render_options.h"
#include "host/sample_shader.h"
#include "host/scene.h"
#include "host/shader_instance.h"
#include "host/shader_library.h"
#include "host/texture_probe.h"
#include "host/texture_tweaks.h"

// One run of the renderer over the frames of one texture (or of a model's
// textures), as quintrel-render and the image plug-in both make it: the
// shader library bound to the renderer functions, an instance per texture
// filled from the options, and per frame the instances' set-up, the render
// into every requested channel and the tear-down.
namespace host {

// What one frame renders with the shaders, one per texture in the order
// they were added (the options' texture first). Returns the stats; may
// throw, which fails the frame.
using FrameWork =
    std::function<RenderStats(std::span<const SampleShader* const> shaders, Image* image)>;

class RenderSession;

// Runs once, at the first frame, after the instances' set-up and before the
// probe and any pixel. False fails the frame with error set; the set-up's
// own lines are held back meanwhile and shown only when it passes.
using FirstFrameCheck = std::function<bool(RenderSession& session, std::string* error)>;

class RenderSession {
  public:
    // Loads the library at libraryPath and hands it module, the handle of
    // the module that exports the renderer functions. probeVerbosity is the
    // verbosity of the texture probe (2, or 4 to collect the engine's
    // messages). Null with error set when the library does not load or
    // answers another interface version.
    static std::unique_ptr<RenderSession> Open(const RenderOptions& options,
                                               const std::string& libraryPath, void* module,
                                               int probeVerbosity, std::string* error);
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Another texture file, shaded with the same parameters; before the
    // first frame. Returns its index.
    size_t AddTexture(const std::string& file);

    // The camera set-up calls see (the built-in scene's unless set); it
    // must outlive the session's frames.
    void SetSetupCamera(const Camera& camera);

    // What stands in the way of the pbr look's light (the model's meshes);
    // it must outlive the session's frames. Null: nothing.
    void SetOccluder(const Occluder* occluder) { look_.occluder = occluder; }

    // Renders one frame of the built-in sphere or plane into image.
    bool RenderFrame(float frame, const ProgressFunction& progress, Image* image,
                     RenderStats* stats, std::string* error);

    // Renders one frame with work. Every texture is probed at the first
    // frame; an extra output a texture does not have fails the frame before
    // any pixel is shaded. On failure returns false with error set.
    bool RenderFrameWith(float frame, const FrameWork& work, Image* image, RenderStats* stats,
                         std::string* error);

    // What runs between the first set-up and the first render.
    void SetFirstFrameCheck(FirstFrameCheck check) { firstFrameCheck_ = std::move(check); }

    // The tweaks of the options' texture, through an instance of their own.
    // Nothing when the shader lists none.
    std::optional<std::vector<TextureTweak>> Tweaks();

    // What the probe found of the options' texture (after the first frame).
    const TextureFacts& Facts() const { return textures_.front()->facts; }
    const std::vector<OutputDefinition>& Outputs() const { return outputs_; }

    // With --maps, the textures whose maps have no height of their own (a
    // Shaded texture's bump height is out of the parameters' reach): their
    // height map is 0. After the first frame.
    std::vector<std::string> TexturesWithoutHeight() const;

  private:
    struct Texture {
        std::string file;
        ShaderInstance instance;
        TextureFacts facts;
        std::unique_ptr<OutputShader> shader;
        std::unique_ptr<PbrShader> look;  // --look pbr, or the attributes of --maps
        // --maps: the bump height where the texture has one, and the maps.
        std::unique_ptr<OutputShader> height;
        std::unique_ptr<MapShader> maps;
    };

    RenderSession(const RenderOptions& options, const ShaderLibrary& library, int probeVerbosity);
    void InitInstances(bool init);
    void MakeMapShader(Texture& texture);
    // --object square: the texture's own square, edge-blended with --seamless.
    RenderStats RenderSquare(std::span<const SampleShader* const> shaders,
                             const ProgressFunction& progress, Image* out);
    // The environment and lights of the pbr look; false with error set.
    bool OpenEnvironment(std::string* error);

    const RenderOptions& options_;
    ShaderLibrary library_;
    int probeVerbosity_;
    Scene scene_;
    std::vector<std::unique_ptr<Texture>> textures_;
    HostState setupState_{};
    bool instanceRequest_ = false;
    bool probed_ = false;
    FirstFrameCheck firstFrameCheck_;
    std::vector<OutputDefinition> outputs_;
    RenderSettings settings_;
    std::unique_ptr<EnvironmentMap> environment_;
    LookSettings look_;
    // --ground: the scene with the floor, the object as what stands in the
    // floor's light, and the floor's shader (made at the first frame).
    std::unique_ptr<GroundedScene> grounded_;
    std::unique_ptr<HitSourceOccluder> groundOccluder_;
    std::unique_ptr<GroundShader> ground_;
};

}  // namespace host
