/*
 * Turns one shading sample, or a block of them, into RGBA followed by the channels of the extra
 * outputs. The constructor reduces each output to a plan that says which result to read and from
 * which shader instance; outputs that need the same parameter choices share one instance. SetUp
 * then gives the extra instances the main instance's parameters and initialises them, so it has to
 * run before shading whenever there are extras. Shade and ShadeBlock run the main instance and the
 * extras in use, and Compose picks the channels out of those results in the order of the outputs.
 */
#include "host/output_shading.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/host_messages.h"

namespace host {
namespace {

// The point the shader evaluates at, through the renderer's own transforms
// as the shader asks for them, then through the texture scale.
HostVec3 TexturePoint(miState* state, const ParameterBlock& p) {
    // The shading point goes through the point transforms, while the coordinate parameter goes
    // through the vector ones, which apply no translation. Finally each axis is divided by its
    // scale, so a scale of 2 turns 6 into 3.
    miVector in = p.useShadingPoint != 0 ? state->point : p.coordinate;
    miVector out = in;
    if (p.useShadingPoint != 0) {
        switch (p.space) {
            case 1:
                mi_point_to_object(state, &out, &in);
                break;
            case 2:
                mi_point_to_world(state, &out, &in);
                break;
            case 3:
                mi_point_to_camera(state, &out, &in);
                break;
            case 4:
                mi_point_to_raster(state, &out, &in);
                break;
            default:
                // Other values of space leave the point as it came, because out starts as a copy
                // of in.
                break;
        }
    } else {
        switch (p.space) {
            case 1:
                mi_vector_to_object(state, &out, &in);
                break;
            case 2:
                mi_vector_to_world(state, &out, &in);
                break;
            case 3:
                mi_vector_to_camera(state, &out, &in);
                break;
            // There is no raster case for a vector, so here a space of 4 also keeps the coordinate
            // unchanged.
            default:
                break;
        }
    }
    // The instance transform is the diagonal (1/x, 1/y, 1/z).
    return {out.x / p.scale.x, out.y / p.scale.y, out.z / p.scale.z};
}

// Distinct (convertTo, source, alpha) choices: at most one per output.
constexpr size_t kMaxExtras = 32;

// The three dot products are coordinates only if tangent, bitangent and normal are perpendicular
// unit vectors. Handedness sets the side the bitangent lies on, as mirrored UVs need.
HostVec3 InTangentFrame(HostVec3 v, const ShadingSample& sample) {
    const HostVec3 bitangent = CrossProduct(sample.normal, sample.tangent) * sample.handedness;
    return {DotProduct(v, sample.tangent), DotProduct(v, bitangent), DotProduct(v, sample.normal)};
}

// The names carry their article so that they fit into a refusal such as "this is a Bump texture",
// which kind 3 gives.
const char* KindName(int kind) {
    static const char* const kNames[] = {"an unloaded", "a Color", "a Percent", "a Bump",
                                         "a Shaded"};
    return kind >= 0 && kind <= 4 ? kNames[kind] : "an unknown";
}

}  // namespace

// The library and the main instance are held by reference and must outlive this object. Planning
// only creates the extra instances; their parameters stay unprepared until SetUp.
OutputShader::OutputShader(const ShaderLibrary& library, ShaderInstance& main,
                           std::vector<OutputDefinition> outputs, const TextureFacts& facts)
    : library_(library), main_(main), outputs_(std::move(outputs)) {
    // PlanOutput appends one plan per output, in the same order, and Compose relies on that to
    // pair plans_[i] with outputs_[i].
    for (const OutputDefinition& output : outputs_) {
        PlanOutput(output, facts);
        channelCount_ += host::ChannelCount(output);
    }
    for (const Plan& plan : plans_) {
        const bool reads =
            plan.take == Take::kRed || plan.take == Take::kAlpha || plan.take == Take::kColor;
        // An instance of -1 is the main one, which is shaded anyway. The search keeps an index
        // from being listed twice, so two outputs that share an extra still cost one shader call
        // per sample.
        if (reads && plan.instance >= 0 &&
            std::find(usedExtras_.begin(), usedExtras_.end(), plan.instance) == usedExtras_.end()) {
            usedExtras_.push_back(plan.instance);
        }
    }
}

OutputShader::~OutputShader() = default;

// Finds or creates the instance for a set of choices and answers its index, or -1 for the main
// instance. The comparison uses the main parameters as they are at construction, so a plan with -1
// holds only while those three choices stay the same.
int OutputShader::InstanceFor(const Key& key) {
    const ParameterBlock& p = main_.Parameters();
    if (key.convertTo == p.convertTo && key.source == p.source && key.alpha == p.alpha) {
        return -1;
    }
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].convertTo == key.convertTo && keys_[i].source == key.source &&
            keys_[i].alpha == key.alpha) {
            return static_cast<int>(i);
        }
    }
    // Shade and ShadeBlock keep results in arrays of kMaxExtras entries, so an index of 32 would
    // run past their end. The -1 only fills the plan; the caller learns of the failure from
    // Problem().
    if (keys_.size() == kMaxExtras) {
        problem_ = "too many extra outputs";
        return -1;
    }
    // keys_ and extras_ grow together, so one index serves both, and SetUp can apply keys_[i] to
    // extras_[i].
    keys_.push_back(key);
    extras_.push_back(std::make_unique<ShaderInstance>());
    return static_cast<int>(keys_.size() - 1);
}

void OutputShader::PlanOutput(const OutputDefinition& output, const TextureFacts& facts) {
    Plan plan;
    auto refuse = [&](const std::string& why) {
        // The first refusal is kept, so a later one does not hide it.
        if (problem_.empty()) {
            problem_ = "no " + output.name + " output: " + why;
        }
    };
    switch (output.kind) {
        case OutputKind::kAlpha:
            plan.take = Take::kMainAlpha;
            break;
        case OutputKind::kPoint:
            plan.take = Take::kPoint;
            break;
        case OutputKind::kGrey:
        case OutputKind::kHeight:
            // A Percent texture is its own percent output; Color and Bump
            // textures are converted as the shader's convertTo does. The
            // conversion copies a bump value into a percent one unchanged, so
            // a Bump texture's height is its percent output too.
            if (facts.fileKind >= 1 && facts.fileKind <= 3) {
                plan.take = Take::kRed;
                // The key lists convertTo, source and alpha. Here convertTo 2 asks for the percent
                // output; a main instance already at 2, 0, 0 is reused without an extra.
                plan.instance = InstanceFor({2, 0, 0});
            } else if (facts.fileKind == 4 && output.kind == OutputKind::kGrey) {
                // The engine answers a Shaded texture's percent output with
                // its diffuse level, which the source "Diffuse level" gives.
                plan.take = Take::kRed;
                plan.instance = InstanceFor({0, 3, 0});
            } else if (facts.fileKind == 4) {
                // The plan keeps its default take of kZero after a refusal.
                refuse("the shader's parameters do not reach the bump height of a Shaded texture");
            }
            // A fileKind of 0, an unloaded texture, reaches this point without a refusal, and its
            // channel is 0.
            break;
        case OutputKind::kNormal:
            plan.tangentFrame = true;
            if (facts.kind == 3) {
                plan.take = Take::kColor;
                // The main conversion is kept and only source and alpha go back to 0, so a main
                // instance that has both at 0 serves as it is.
                plan.instance = InstanceFor({main_.Parameters().convertTo, 0, 0});
            } else if (facts.kind == 4) {
                plan.take = Take::kColor;
                plan.instance = InstanceFor({0, 1, 0});  // source "Bump"
            } else {
                plan.take = Take::kSurfaceNormal;  // nothing bumps the surface
            }
            break;
        case OutputKind::kAttribute:
            // An unloaded texture matches neither branch: the output is not refused and its
            // channels are 0.
            if (facts.loaded && facts.fileKind != 4) {
                refuse(std::string("it is an attribute of Shaded textures, and this is ") +
                       KindName(facts.fileKind) + " texture");
            } else if (facts.loaded) {
                if (output.route.source >= 0) {
                    // Without components one value is read from red. With them Compose writes
                    // three floats, so such an output must have room for three channels.
                    plan.take = output.components.empty() ? Take::kRed : Take::kColor;
                    plan.instance = InstanceFor({0, output.route.source, 0});
                } else {
                    // A negative source means that the attribute is reached through the alpha
                    // choice instead, and its value arrives in the result's alpha.
                    plan.take = Take::kAlpha;
                    plan.instance = InstanceFor({0, 0, output.route.alpha});
                }
            }
            break;
    }
    // A refused output gets its plan too; skipping it would shift the plans of the outputs after
    // it.
    plans_.push_back(plan);
}

// Changes the parameters that Shade reads without a lock, so no sample may be in shading while
// this runs.
void OutputShader::SetUp(HostState& setupState) {
    // The state names the instance being called through its shader pointer. It is swapped for each
    // extra and put back at the end, so that the caller's state still names its own instance.
    miFunction* const before = setupState.state.shader;
    for (size_t i = 0; i < extras_.size(); ++i) {
        ShaderInstance& extra = *extras_[i];
        // The copy comes first, since it would overwrite the three choices set below. Copying on
        // every SetUp is what brings a change in the main parameters, such as a new frame, to the
        // extras.
        extra.CopyParameters(main_);
        ParameterBlock& p = extra.Parameters();
        p.convertTo = keys_[i].convertTo;
        p.source = keys_[i].source;
        p.alpha = keys_[i].alpha;
        p.verbose = 0;
        // Lives until the end of this pass of the loop, so it covers the init call.
        MessageCapture quiet;
        setupState.state.shader = extra.Function();
        // The flag that init may write is not read: the call already hands over the instance's own
        // parameters.
        miBoolean ignored = 0;
        library_.init(&setupState.state, &p, &ignored);
    }
    setupState.state.shader = before;
    setUp_ = true;
}

// Without a SetUp before it, or when called a second time, this does nothing. The extra instances
// themselves stay, ready for the next SetUp.
void OutputShader::TearDown(HostState& setupState) {
    if (!setUp_) {
        return;
    }
    miFunction* const before = setupState.state.shader;
    for (const std::unique_ptr<ShaderInstance>& extra : extras_) {
        MessageCapture quiet;
        setupState.state.shader = extra->Function();
        library_.exit(&setupState.state, &extra->Parameters());
    }
    setupState.state.shader = before;
    setUp_ = false;
}

// Must lay the channels out as Compose does. With a one-channel alpha output followed by a
// three-channel normal, out[4] receives the background's alpha and out[5] to out[7] receive 0.
void OutputShader::FillBackground(const float background[4], float* out) const {
    std::copy(background, background + 4, out);
    int channel = 4;
    for (const OutputDefinition& output : outputs_) {
        const int count = host::ChannelCount(output);
        std::fill(out + channel, out + channel + count,
                  output.kind == OutputKind::kAlpha ? background[3] : 0.0f);
        channel += count;
    }
}

void OutputShader::Shade(HostState& hostState, const ShadingSample& sample, float* out) const {
    // Every instance gets a fresh state: "Color+Bump" replaces the normal.
    auto shade = [&](ShaderInstance& instance) {
        FillState(hostState, sample, instance.Function());
        miColor result{0.0f, 0.0f, 0.0f, 0.0f};
        library_.shade(&result, &hostState.state, &instance.Parameters());
        return result;
    };
    const miColor color = shade(main_);
    // Each extra instance shades once per sample, however many outputs use it.
    std::array<miColor, kMaxExtras> results;
    // Only the slots listed in usedExtras_ are filled. The others stay uninitialised, which is
    // harmless to Compose because each index a plan reads is in that list.
    for (int extra : usedExtras_) {
        results[static_cast<size_t>(extra)] = shade(*extras_[static_cast<size_t>(extra)]);
    }
    Compose(hostState, sample, color, results.data(), out);
}

void OutputShader::ShadeBlock(HostState* states, const ShadingSample* samples, int count,
                              float* out) const {
    // The arrays below hold kShadeBlockSamples entries, so a larger block also goes to the base
    // class.
    if (library_.shadeBlock == nullptr || count > kShadeBlockSamples) {
        return SampleShader::ShadeBlock(states, samples, count, out);
    }
    std::array<miState*, kShadeBlockSamples> pointers{};
    auto shade = [&](ShaderInstance& instance, miColor* results) {
        // The states are filled again for each instance, as the previous one may have changed them
        // and each needs its own shader pointer.
        for (int i = 0; i < count; ++i) {
            FillState(states[i], samples[i], instance.Function());
            results[i] = {0.0f, 0.0f, 0.0f, 0.0f};
            pointers[static_cast<size_t>(i)] = &states[i].state;
        }
        library_.shadeBlock(results, pointers.data(), count, &instance.Parameters());
    };
    std::array<miColor, kShadeBlockSamples> colors;
    shade(main_, colors.data());
    // Sample by extra, as Compose reads them: results[sample][extra].
    std::vector<std::array<miColor, kMaxExtras>> results(static_cast<size_t>(count));
    std::array<miColor, kShadeBlockSamples> extra;
    // Results arrive instance by instance and are turned round here into one row per sample.
    for (int index : usedExtras_) {
        shade(*extras_[static_cast<size_t>(index)], extra.data());
        for (int i = 0; i < count; ++i) {
            results[static_cast<size_t>(i)][static_cast<size_t>(index)] =
                extra[static_cast<size_t>(i)];
        }
    }
    const auto channels = static_cast<size_t>(channelCount_);
    for (int i = 0; i < count; ++i) {
        // Samples follow one another in out without gaps: with 8 channels, sample 2 starts at
        // out[16].
        Compose(states[i], samples[i], colors[static_cast<size_t>(i)],
                results[static_cast<size_t>(i)].data(), out + static_cast<size_t>(i) * channels);
    }
}

void OutputShader::Compose(HostState& hostState, const ShadingSample& sample, const miColor& color,
                           const miColor* extras, float* out) const {
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
    auto resultOf = [&](int instance) {
        return instance < 0 ? color : extras[static_cast<size_t>(instance)];
    };
    int channel = 4;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        const Plan& plan = plans_[i];
        const int count = host::ChannelCount(outputs_[i]);
        float* values = out + channel;
        channel += count;
        // Clearing first gives a defined 0 to channels that the switch does not write.
        for (int c = 0; c < count; ++c) {
            values[c] = 0.0f;
        }
        switch (plan.take) {
            case Take::kMainAlpha:
                values[0] = color.a;
                break;
            case Take::kRed:
                values[0] = resultOf(plan.instance).r;
                break;
            case Take::kAlpha:
                values[0] = resultOf(plan.instance).a;
                break;
            case Take::kColor: {
                const miColor r = resultOf(plan.instance);
                HostVec3 v{r.r, r.g, r.b};
                // Normals come out of the shader in the space of the sample's vectors and are
                // expressed here in its tangent frame; attribute colours pass unchanged.
                if (plan.tangentFrame) {
                    v = InTangentFrame(v, sample);
                }
                values[0] = static_cast<float>(v.x);
                values[1] = static_cast<float>(v.y);
                values[2] = static_cast<float>(v.z);
                break;
            }
            case Take::kSurfaceNormal: {
                // A unit normal perpendicular to the tangent comes out as (0, 0, 1), the flat
                // value of a tangent-space normal.
                const HostVec3 v = InTangentFrame(sample.normal, sample);
                values[0] = static_cast<float>(v.x);
                values[1] = static_cast<float>(v.y);
                values[2] = static_cast<float>(v.z);
                break;
            }
            case Take::kPoint: {
                // The shaders that ran before may have altered the state, so it is rebuilt for the
                // main instance before its point is transformed. Overwriting it is fine here, as
                // the colours have already been copied out.
                FillState(hostState, sample, main_.Function());
                const HostVec3 v = TexturePoint(&hostState.state, main_.Parameters());
                values[0] = static_cast<float>(v.x);
                values[1] = static_cast<float>(v.y);
                values[2] = static_cast<float>(v.z);
                break;
            }
            case Take::kZero:
                break;
        }
    }
}

}  // namespace host
