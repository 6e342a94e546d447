#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host_math.h"
#include "host/render_outputs.h"
#include "host/sample_shader.h"
#include "host/shader_instance.h"
#include "host/shader_library.h"
#include "host/texture_probe.h"

// Shading one sample into every channel an image holds: the colour of the
// user's instance (RGBA) and then each extra output. It knows nothing of
// cameras or objects: whoever finds the surface hands it the sample, so a
// bake or a scene render can use it as the image host does.
//
// Extra outputs that the user's instance does not give come from further
// instances of the same shader with the same parameters but another
// conversion, source or alpha choice; they are set up and torn down with the
// user's instance, their set-up lines are not shown, and they shade at
// verbosity 0.
namespace host {

class OutputShader : public SampleShader {
  public:
    // main is the user's instance; outputs the extra outputs. facts tell the
    // texture's kind; an output the kind does not have is refused here.
    OutputShader(const ShaderLibrary& library, ShaderInstance& main,
                 std::vector<OutputDefinition> outputs, const TextureFacts& facts);
    OutputShader(const OutputShader&) = delete;
    OutputShader& operator=(const OutputShader&) = delete;
    ~OutputShader() override;

    // Empty when every output can be computed, else the one-line reason.
    const std::string& Problem() const { return problem_; }

    const std::vector<OutputDefinition>& Outputs() const { return outputs_; }
    // 4 (RGBA) plus the channels of every output.
    int ChannelCount() const override { return channelCount_; }

    // Sets the extra instances up for the main instance's parameters as they
    // are now (its frame, say), or tears them down; on the set-up thread.
    void SetUp(HostState& setupState);
    void TearDown(HostState& setupState);

    // The channels of a ray that misses: the background colour, its alpha
    // in the alpha output, 0 in every other output.
    void FillBackground(const float background[4], float* out) const override;

    // Shades one sample on a rendering thread; out receives ChannelCount()
    // values. hostState is the thread's own; its scene and raster position
    // must be set.
    void Shade(HostState& hostState, const ShadingSample& sample, float* out) const override;

    // The same for a block: each instance shades the whole block in one
    // call of the library's block entry point (sample by sample when the
    // library has none).
    void ShadeBlock(HostState* states, const ShadingSample* samples, int count,
                    float* out) const override;

  private:
    struct Key {
        int convertTo;
        int source;
        int alpha;
    };
    enum class Take { kMainAlpha, kRed, kColor, kAlpha, kSurfaceNormal, kPoint, kZero };
    struct Plan {
        Take take = Take::kZero;
        int instance = -1;  // -1 the main instance, else an index into extras_
        bool tangentFrame = false;
    };

    int InstanceFor(const Key& key);
    void PlanOutput(const OutputDefinition& output, const TextureFacts& facts);
    // The channels of one sample from the main instance's colour and the
    // results of the extra instances (extras[i] for each used one).
    void Compose(HostState& hostState, const ShadingSample& sample, const miColor& color,
                 const miColor* extras, float* out) const;

    const ShaderLibrary& library_;
    ShaderInstance& main_;
    std::vector<OutputDefinition> outputs_;
    std::vector<Plan> plans_;
    std::vector<Key> keys_;
    std::vector<std::unique_ptr<ShaderInstance>> extras_;
    // The extra instances some output reads a result of, in plan order.
    std::vector<int> usedExtras_;
    bool setUp_ = false;
    int channelCount_ = 4;
    std::string problem_;
};

}  // namespace host
