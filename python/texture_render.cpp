/*
 * Renders a texture by plugging a shade function into the host's pixel loop. RenderTexture reads
 * the texture's kind and bump link once, stores them in a ShadeTarget and hangs that on the shader
 * instance's user pointer. For each sample, TextureShader::Shade fills the host state and calls
 * ShadeTexture, which finds the target again through state->shader->user, builds an engine request
 * and turns the result into RGBA. The instance is borrowed, and the caller must keep it from
 * changing until the image is done.
 */
#include "texture_render.h"

#include <algorithm>

#include "host/sample_shader.h"
#include "host/shader_instance.h"
#include "point_evaluation.h"

namespace pyquintrel {
namespace {

// What the shade function finds through the instance's user pointer.
struct ShadeTarget {
    KVE_Instance* instance;
    int32_t kind;
    float frame;
    // The shader's source "auto": "Color+Bump" for a shaded texture that
    // links a bump, chosen once as its set-up does.
    bool colorAndBump;
};

void SetColor(miColor* result, const EvalResult& value) {
    result->r = value.v[0];
    result->g = value.v[1];
    result->b = value.v[2];
}

// The shader library's sample for its default parameters.
miBoolean ShadeTexture(miColor* result, miState* state, ParameterBlock* /*parameters*/) {
    const auto* target = static_cast<const ShadeTarget*>(state->shader->user);
    // Value-initialised, so bumpScale and sampleSize stay zero in the cases that do not set them.
    EvalRequest request{};
    request.point[0] = state->point.x;
    request.point[1] = state->point.y;
    request.point[2] = state->point.z;
    request.normal[0] = state->normal.x;
    request.normal[1] = state->normal.y;
    request.normal[2] = state->normal.z;
    request.frame = target->frame;
    request.incident[0] = state->dir.x;
    request.incident[1] = state->dir.y;
    request.incident[2] = state->dir.z;
    // Alpha is 1 for all kinds, the not-loaded result included, because SetColor writes r, g and b
    // only.
    result->a = 1.0f;
    // The texture's kind selects the attribute to ask for. A shaded texture with a linked bump
    // takes two engine calls, the other known kinds one.
    switch (target->kind) {
        case KVE_SHADED:
            if (target->colorAndBump) {
                // The bumped normal shades the colour; the request keeps
                // the bump's sample size and scale.
                request.attribute = KVE_ATTR_BUMP;
                request.bumpScale = kBumpScale;
                request.sampleSize = kBumpSampleSize;
                const EvalResult bumped = kve::Evaluate(target->instance, &request, nullptr, 0);
                for (int c = 0; c < 3; ++c) {
                    // The second request sees the bumped normal, while point, incident direction
                    // and frame stay those of the hit.
                    request.normal[c] = bumped.v[c];
                }
                // Written back to the host state as well, so that the state agrees with the normal
                // the colour was shaded with.
                state->normal = {bumped.v[0], bumped.v[1], bumped.v[2]};
            }
            request.attribute = KVE_ATTR_COLOR;
            break;
        case KVE_COLOR:
            request.attribute = KVE_ATTR_COLOR;
            break;
        case KVE_PERCENT:
            request.attribute = KVE_ATTR_PERCENT;
            break;
        case KVE_BUMP:
            request.attribute = KVE_ATTR_BUMP;
            request.bumpScale = kBumpScale;
            request.sampleSize = kBumpSampleSize;
            break;
        default:
            // The not-loaded result.
            result->g = 1.0f;
            return 1;
    }
    SetColor(result, kve::Evaluate(target->instance, &request, nullptr, 0));
    return 1;
}

// The pixel loop's shader: each hit shaded by ShadeTexture, RGBA only.
class TextureShader : public host::SampleShader {
  public:
    explicit TextureShader(host::ShaderInstance& instance) : instance_(instance) {}

    // Must match the four floats that FillBackground and Shade write to out. RenderCore also
    // relies on it when it copies the pixels into an array with four columns.
    int ChannelCount() const override { return 4; }

    void FillBackground(const float background[4], float* out) const override {
        std::copy(background, background + 4, out);
    }

    void Shade(host::HostState& hostState, const host::ShadingSample& sample,
               float* out) const override {
        // Has to come before ShadeTexture, which reads point, normal, direction and shader from
        // this state. It also renews the normal that an earlier bumped sample may have
        // overwritten.
        host::FillState(hostState, sample, instance_.Function());
        miColor result{0.0f, 0.0f, 0.0f, 0.0f};
        ShadeTexture(&result, &hostState.state, &instance_.Parameters());
        out[0] = result.r;
        out[1] = result.g;
        out[2] = result.b;
        out[3] = result.a;
    }

  private:
    host::ShaderInstance& instance_;
};

}  // namespace

host::Image RenderTexture(KVE_Instance* instance, const RenderRequest& request) {
    const host::Scene scene(request.width, request.height, request.object);
    host::ShaderInstance shader;
    const int32_t kind = kve::GetTextureKind(instance);
    // Lives on this stack frame and is reached through a raw pointer, so it must outlast
    // RenderImage. The shade function takes it as const, which lets the rendering threads share
    // it.
    ShadeTarget target{instance, kind, request.frame,
                       kind == KVE_SHADED && kve::IsBumpLinked(instance) != 0};
    shader.Function()->user = &target;
    host::RenderSettings settings;
    settings.threads = request.threads;
    settings.samplesPerSide = request.samplesPerSide;
    host::Image image;
    const TextureShader textureShader(shader);
    host::RenderImage(scene, textureShader, settings, image, {});
    return image;
}

}  // namespace pyquintrel
