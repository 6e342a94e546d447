#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/output_shading.h"
#include "host/render_job.h"
#include "host/render_options.h"
#include "host/scene.h"
#include "host/shader_instance.h"
#include "host/shader_library.h"
#include "host/texture_probe.h"

// One run of the renderer over the frames of one texture, as quintrel-render
// and the image plug-in both make it: the shader library bound to the
// renderer functions, the instance filled from the options, and per frame
// the instance's set-up, the render into every requested channel and the
// tear-down.
namespace host {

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

    // Renders one frame into image. The texture is probed at the first
    // frame; an extra output the texture does not have fails the frame
    // before any pixel is shaded. On failure returns false with error set.
    bool RenderFrame(float frame, const ProgressFunction& progress, Image* image,
                     RenderStats* stats, std::string* error);

    // What the probe found (after the first frame).
    const TextureFacts& Facts() const { return facts_; }
    const std::vector<OutputDefinition>& Outputs() const { return outputs_; }

  private:
    RenderSession(const RenderOptions& options, const ShaderLibrary& library, int probeVerbosity);

    const RenderOptions& options_;
    ShaderLibrary library_;
    int probeVerbosity_;
    Scene scene_;
    ShaderInstance instance_;
    HostState setupState_{};
    bool instanceRequest_ = false;
    bool probed_ = false;
    TextureFacts facts_;
    std::vector<OutputDefinition> outputs_;
    std::unique_ptr<OutputShader> shader_;
    RenderSettings settings_;
};

}  // namespace host
