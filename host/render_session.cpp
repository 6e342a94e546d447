/*
 * Loads a shader library and renders frames with one shader instance per texture. Open checks the
 * library and runs its library-wide init. Each frame then passes through RenderFrameWith, which
 * stores the frame number, initialises the instances, renders and tears them down again, while
 * RenderFrame merely supplies the work in the middle. The sample shaders are built during the
 * first frame and kept for later ones. The init, exit, probe and SetUp calls share setupState_,
 * whose shader field has to name the instance being handled. The destructor closes the library,
 * then reports what it still holds.
 */
#include "host/render_session.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <thread>

#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/run_location.h"
#include "host/seamless_tiling.h"
#include "host/studio_environment.h"
#include "host/tag_database.h"
#include "host/texture_square.h"

namespace host {
namespace {

// Copies the options into one instance's parameter block. Strings go in as the database's entries
// for them. Override i takes slot i, so the list must not be longer than the block's tweak arrays.
void FillParameters(const RenderOptions& o, const std::string& texture, ShaderInstance& instance) {
    TagDatabase& database = TagDatabase::Shared();
    ParameterBlock& p = instance.Parameters();
    p.fileName = database.AddString(texture);
    p.convertTo = o.convertTo;
    p.source = o.source;
    p.alpha = o.alpha;
    p.bumpScale = o.bumpScale;
    p.bumpSize = o.bumpSize;
    p.verbose = o.verbose;
    p.scale = {o.scale[0], o.scale[1], o.scale[2]};
    p.useShadingPoint = o.useShadingPoint ? 1 : 0;
    p.space = o.space;
    p.coordinate = {o.coordinate[0], o.coordinate[1], o.coordinate[2]};
    p.frame = o.frame;
    for (size_t i = 0; i < o.tweaks.size(); ++i) {
        const TweakOverrideOption& tweak = o.tweaks[i];
        p.tweakEnable[i] = 1;
        p.tweakName[i] = database.AddString(tweak.name);
        p.tweakValue[i] = tweak.value;
        // The option holds only red, green and blue, so alpha is fixed at 1.
        p.tweakColor[i] = {tweak.color[0], tweak.color[1], tweak.color[2], 1.0f};
        if (tweak.ramp) {
            RampShader value;
            value.type = ValueType::kScalar;
            // Connections are addressed by byte offset into the block. With a 4-byte miScalar,
            // slot 2 lies 8 bytes past the start of tweakValue; its four-float colour lies 32
            // bytes past the start of tweakColor.
            instance.Connect(offsetof(ParameterBlock, tweakValue) + i * sizeof(miScalar), value);
            RampShader color;
            color.type = ValueType::kColor;
            color.from[3] = color.to[3] = 1.0f;
            instance.Connect(offsetof(ParameterBlock, tweakColor) + i * sizeof(miColor), color);
        }
    }
}

}  // namespace

RenderSession::RenderSession(const RenderOptions& options, const ShaderLibrary& library,
                             int probeVerbosity)
    : options_(options),
      library_(library),
      probeVerbosity_(probeVerbosity),
      scene_(options.width, options.height, options.object),
      outputs_(options.outputs) {
    // Makes the main texture entry 0. Open, Tweaks, the floor shader and the destructor use
    // textures_.front() without checking for an empty list.
    AddTexture(options.texture);
    settings_.threads = options.threads > 0 ? options.threads
                                            : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown; one thread is then used.
    settings_.threads = std::max(settings_.threads, 1);
    settings_.samplesPerSide = options.samplesPerSide;
    settings_.region = options.region;
}

// Returns the texture's index, which is also the position of its shader in the list handed to the
// render work. Textures belong in the session before its first frame, because RenderFrameWith
// builds the shaders only once. Each entry is allocated separately, so references to its instance
// stay valid when the vector grows.
size_t RenderSession::AddTexture(const std::string& file) {
    auto texture = std::make_unique<Texture>();
    texture->file = file;
    FillParameters(options_, file, texture->instance);
    textures_.push_back(std::move(texture));
    return textures_.size() - 1;
}

// Keeps only a pointer, so the camera has to stay alive as long as the session uses setupState_,
// up to the exit call in the destructor. The built-in object's transform set by Open is dropped
// with its camera.
void RenderSession::SetSetupCamera(const Camera& camera) {
    setupState_.camera = &camera;
    setupState_.worldToObject = nullptr;
}

// Runs the library's init or exit once per texture, and does nothing if the library did not ask
// for instance set-up when Open initialised it.
void RenderSession::InitInstances(bool init) {
    if (!instanceRequest_) {
        return;
    }
    for (const std::unique_ptr<Texture>& texture : textures_) {
        setupState_.state.shader = texture->instance.Function();
        if (init) {
            // The request flag matters only in the call without parameters that Open makes; here
            // the answer is dropped.
            miBoolean ignored = 0;
            library_.init(&setupState_.state, &texture->instance.Parameters(), &ignored);
        } else {
            library_.exit(&setupState_.state, &texture->instance.Parameters());
        }
    }
}

// Returns null with error set if any step fails. The module handle is passed on before any other
// call into the library, and the version has to match exactly before init runs or a parameter
// block reaches the library.
std::unique_ptr<RenderSession> RenderSession::Open(const RenderOptions& options,
                                                   const std::string& libraryPath, void* module,
                                                   int probeVerbosity, std::string* error) {
    ShaderLibrary library;
    std::string reason;
    if (!OpenShaderLibrary(libraryPath, &library, &reason)) {
        *error = "cannot load shader library " + libraryPath + ": " + reason;
        return nullptr;
    }
    if (module == nullptr) {
        *error = "cannot get the module handle of the renderer functions";
        return nullptr;
    }
    library.setModuleHandle(module);
    const int version = library.version();
    if (version != QUINTRELMR_INTERFACE_VERSION) {
        *error = "shader library " + libraryPath + " has interface version " +
                 std::to_string(version) + ", not " + std::to_string(QUINTRELMR_INTERFACE_VERSION);
        return nullptr;
    }
    std::unique_ptr<RenderSession> session(new RenderSession(options, library, probeVerbosity));
    if (options.look == Look::kPbr && !session->OpenEnvironment(error)) {
        return nullptr;
    }
    // Set-up and tear-down run on this thread with a state that has no sample.
    session->setupState_.camera = &session->scene_.View();
    session->setupState_.worldToObject = &session->scene_.WorldToObject();
    session->setupState_.rasterWidth = options.width;
    session->setupState_.state.shader = session->textures_.front()->instance.Function();
    miBoolean instanceRequest = 0;
    // A null parameter block means init of the library as a whole. The answer says whether each
    // instance wants its own init and exit, and InitInstances follows it from then on.
    library.init(&session->setupState_.state, nullptr, &instanceRequest);
    session->instanceRequest_ = instanceRequest != 0;
    return session;
}

// Shaders go before the library's exit, and users before what they refer to: the floor shader uses
// the first texture's shader, the map shader uses look and height, and look uses shader.
RenderSession::~RenderSession() {
    ground_.reset();
    for (const std::unique_ptr<Texture>& texture : textures_) {
        texture->maps.reset();
        texture->height.reset();
        texture->look.reset();
        texture->shader.reset();
    }
    setupState_.state.shader = textures_.front()->instance.Function();
    library_.exit(&setupState_.state, nullptr);
    // Counted only after the exit call, since until then the library may rightly hold blocks.
    // Leftovers are reported but do not fail the run.
    const size_t heldBlocks = HostMemory::Shared().LiveBlocks();
    if (heldBlocks != 0) {
        PrintMessage(MessageKind::kHost, "the shader still holds " + std::to_string(heldBlocks) +
                                             " renderer blocks after its exit");
    }
    const int64_t pins = TagDatabase::Shared().OutstandingPins();
    if (pins != 0) {
        PrintMessage(MessageKind::kHost,
                     "the shader left " + std::to_string(pins) + " database accesses pinned");
    }
}

// Covers the first texture only. No value means the library did not ask for instance set-up, which
// is not the same as an empty list.
std::optional<std::vector<TextureTweak>> RenderSession::Tweaks() {
    if (!instanceRequest_) {
        return std::nullopt;
    }
    const std::unique_ptr<Texture>& texture = textures_.front();
    return ListTextureTweaks(library_, texture->instance, setupState_);
}

// A file named by the user must load, or the run fails with the reason. If the default file does
// not load, the generated studio picture takes its place and no error is given.
bool RenderSession::OpenEnvironment(std::string* error) {
    auto map = std::make_unique<EnvironmentMap>(EnvironmentMap::Uniform({}));
    const std::string path =
        options_.environment.empty() ? DefaultEnvironment() : options_.environment;
    std::string reason;
    if (!EnvironmentMap::Load(path, map.get(), &reason)) {
        if (!options_.environment.empty()) {
            *error = reason;
            return false;
        }
        // The studio file is made at build time; without it, the same
        // picture is made here.
        *map = EnvironmentMap(kStudioWidth, kStudioHeight,
                              StudioEnvironment(kStudioWidth, kStudioHeight));
    }
    map->SetRotation(options_.environmentRotation);
    map->SetIntensity(options_.environmentIntensity);
    environment_ = std::move(map);
    // A plain pointer into environment_, which therefore has to outlive the shaders built from
    // look_.
    look_.environment = environment_.get();
    // At least 16 light samples per pixel, and 4 per shading sample.
    const int pixelSamples = options_.samplesPerSide * options_.samplesPerSide;
    // The division rounds up. One sample per pixel gets 16 light samples; 2 x 2 gets 4 each, again
    // 16 in all; 3 x 3 would need only 2, so the minimum of 4 applies and the pixel gets 36.
    look_.lightSamples = std::max(4, (16 + pixelSamples - 1) / pixelSamples);
    if (options_.shaderLights) {
        look_.lights = BuiltInShaderLights();
    }
    if (options_.ground) {
        // The floor touches the object's lowest point: the sphere's pole, or
        // the lowest corner of the plane's square, turned by 30 degrees.
        const double turn = Scene::kObjectRotationDegrees * 3.14159265358979323846 / 180.0;
        // A square of half side h turned by an angle t reaches h * (cos t + sin t) below its
        // centre, which at 30 degrees is about 1.366 h.
        const double height = options_.object == ObjectKind::kSphere
                                  ? -Scene::kSphereRadius * Scene::kObjectToWorldScale
                                  : -Scene::kPlaneHalfSize * Scene::kObjectToWorldScale *
                                        (std::cos(turn) + std::sin(turn));
        // The texture count passed here is the position at which RenderFrame appends the floor's
        // shader, right after those of the textures.
        grounded_ = std::make_unique<GroundedScene>(scene_, height, textures_.size());
        // Built from the scene without the floor, so the floor does not count as an occluder of
        // itself.
        groundOccluder_ = std::make_unique<HitSourceOccluder>(scene_);
    }
    return true;
}

// Needs texture.look and the probed facts, so it runs after both exist. The height output gets an
// OutputShader of its own, apart from the outputs the user asked for.
void RenderSession::MakeMapShader(Texture& texture) {
    bool wantsHeight = false;
    for (const MapDefinition& map : options_.maps) {
        wantsHeight = wantsHeight || map.kind == MapKind::kHeight;
    }
    // Color, Percent and Bump textures have a height: their value as a bump.
    if (wantsHeight && texture.facts.fileKind >= 1 && texture.facts.fileKind <= 3) {
        std::string ignored;
        const std::optional<OutputDefinition> height = FindOutput("height", &ignored);
        if (height) {
            texture.height = std::make_unique<OutputShader>(
                library_, texture.instance, std::vector<OutputDefinition>{*height}, texture.facts);
        }
    }
    // The height pointer is null for a texture without a height; TexturesWithoutHeight names those
    // files.
    texture.maps = std::make_unique<MapShader>(*texture.look, texture.height.get(), options_.maps,
                                               options_.normalConvention, look_.occluder);
}

// The map shaders it looks at are made during the first frame, so before that the list is empty.
std::vector<std::string> RenderSession::TexturesWithoutHeight() const {
    std::vector<std::string> files;
    for (const std::unique_ptr<Texture>& texture : textures_) {
        if (!texture->maps) {
            continue;
        }
        for (const MapDefinition& map : options_.maps) {
            if (map.kind == MapKind::kHeight && !texture->height) {
                files.push_back(texture->file);
            }
        }
    }
    return files;
}

RenderStats RenderSession::RenderSquare(std::span<const SampleShader* const> shaders,
                                        const ProgressFunction& progress, Image* out) {
    const int size = options_.width;
    if (options_.seamless <= 0.0) {
        return RenderImage(TextureSquare(size, 1.0), shaders, settings_, *out, progress);
    }
    // Past the square by the blend's width, then blended back to size.
    const int margin = SeamlessMargin(size, options_.seamless);
    // The side grows in pixels and in extent alike, so the pixel size stays the same. For a size
    // of 512 and a margin of 64, 576 pixels cover 1.125 squares, still 1/512 of the square each.
    const int extended = size + margin;
    Image wide;
    const RenderStats stats =
        RenderImage(TextureSquare(extended, static_cast<double>(extended) / size), shaders,
                    settings_, wide, progress);
    *out = BlendEdges(wide, size);
    return stats;
}

// Chooses what to render: the texture square, the built-in object, or that object on its floor.
// The square is tested first, so it is drawn without a floor.
bool RenderSession::RenderFrame(float frame, const ProgressFunction& progress, Image* image,
                                RenderStats* stats, std::string* error) {
    const FrameWork work = [&](std::span<const SampleShader* const> shaders, Image* out) {
        if (options_.object == ObjectKind::kSquare) {
            return RenderSquare(shaders, progress, out);
        }
        if (!grounded_) {
            return RenderImage(scene_, shaders, settings_, *out, progress);
        }
        // Made inside the work because the first texture's shader does not exist until
        // RenderFrameWith has built it. Later frames reuse it.
        if (!ground_) {
            ground_ =
                std::make_unique<GroundShader>(*textures_.front()->shader, look_, *groundOccluder_);
        }
        std::vector<const SampleShader*> all(shaders.begin(), shaders.end());
        all.push_back(ground_.get());
        return RenderImage(*grounded_, all, settings_, *out, progress);
    };
    return RenderFrameWith(frame, work, image, stats, error);
}

// Runs work between set-up and tear-down of all instances. Returns false with error set on
// failure, and the instances are torn down on that path too.
bool RenderSession::RenderFrameWith(float frame, const FrameWork& work, Image* image,
                                    RenderStats* stats, std::string* error) {
    // The library reads the frame when it sets up an instance, so every
    // frame gets its own set-up and tear-down.
    for (const std::unique_ptr<Texture>& texture : textures_) {
        texture->instance.Parameters().frame = frame;
    }
    // The check runs with the instances already initialised. Set-up messages are held back until
    // it passes, so a run it rejects shows only the check's own outcome.
    if (!probed_ && firstFrameCheck_) {
        std::vector<MessageCapture::Line> setUpLines;
        {
            // The inner scope ends the capture before the check starts, so messages from the check
            // itself are not swallowed.
            MessageCapture capture;
            InitInstances(true);
            setUpLines = capture.Lines();
        }
        if (!firstFrameCheck_(*this, error)) {
            const MessageCapture dropped;  // the tear-down of a run that stops here
            InitInstances(false);
            return false;
        }
        for (const MessageCapture::Line& line : setUpLines) {
            PrintMessage(line.kind, line.text);
        }
    } else {
        InitInstances(true);
    }
    // Probing needs initialised instances, so it cannot happen in Open. The facts and shaders
    // found here serve every later frame; only the set-up is repeated.
    if (!probed_) {
        for (const std::unique_ptr<Texture>& texture : textures_) {
            if (instanceRequest_) {
                setupState_.state.shader = texture->instance.Function();
                texture->facts =
                    ProbeTexture(library_, texture->instance, setupState_, probeVerbosity_);
            }
            texture->shader = std::make_unique<OutputShader>(library_, texture->instance, outputs_,
                                                             texture->facts);
            // Maps need the PbrShader even when no environment was opened, because the map shader
            // is built on it.
            if (environment_ || !options_.maps.empty()) {
                texture->look = std::make_unique<PbrShader>(
                    library_, texture->instance, texture->facts, *texture->shader, look_);
            }
            if (!options_.maps.empty()) {
                MakeMapShader(*texture);
            }
        }
        probed_ = true;
    }
    std::string failure;
    std::vector<const SampleShader*> shaders;
    for (const std::unique_ptr<Texture>& texture : textures_) {
        // Only the first problem is reported, with the file name in front when there is more than
        // one texture to tell apart.
        if (failure.empty() && !texture->shader->Problem().empty()) {
            failure = texture->shader->Problem();
            if (textures_.size() > 1) {
                failure = texture->file + ": " + failure;
            }
        }
        // The map shader wins over the physically based look, and that over the plain shader.
        // Exactly one entry is added per texture, which keeps the positions equal to those in
        // textures_.
        if (texture->maps) {
            shaders.push_back(texture->maps.get());
        } else if (texture->look) {
            shaders.push_back(texture->look.get());
        } else {
            shaders.push_back(texture->shader.get());
        }
    }
    if (failure.empty()) {
        if (instanceRequest_) {
            for (const std::unique_ptr<Texture>& texture : textures_) {
                texture->shader->SetUp(setupState_);
                if (texture->look) {
                    texture->look->SetUp(setupState_);
                }
                if (texture->height) {
                    texture->height->SetUp(setupState_);
                }
            }
        }
        // An exception becomes an error text here, so the shaders and instances below are still
        // torn down.
        try {
            *stats = work(shaders, image);
        } catch (const std::exception& problem) {
            failure = std::string("render failed: ") + problem.what();
        }
        // Tear-down goes through a texture's shaders in the reverse of their set-up order, and
        // before the instances they use are closed.
        for (const std::unique_ptr<Texture>& texture : textures_) {
            if (texture->height) {
                texture->height->TearDown(setupState_);
            }
            if (texture->look) {
                texture->look->TearDown(setupState_);
            }
            texture->shader->TearDown(setupState_);
        }
    }
    InitInstances(false);
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}

}  // namespace host
