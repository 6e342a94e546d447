// quintrel-render: plays the renderer for the quintrelMR shader library.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/frame_names.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/image_format.h"
#include "host/model_job.h"
#include "host/png_writer.h"
#include "host/render_job.h"
#include "host/render_options.h"
#include "host/scene.h"
#include "host/shader_instance.h"
#include "host/shader_library.h"
#include "host/tag_database.h"
#include "host/uv_bake.h"

namespace {

using host::MessageKind;
using host::PrintMessage;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Failed(const std::string& reason) {
    PrintMessage(MessageKind::kHost, reason);
    return kExitFailed;
}

// The build tree stands in for drive C, so a fresh build finds its own
// components directory unless the user mapped the drive.
void MapDriveC() {
    if (std::getenv("QUINTREL_DRIVE_C") == nullptr) {
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 0);
    }
}

void FillParameters(const host::RenderOptions& o, const std::string& texture,
                    host::ShaderInstance& instance) {
    host::TagDatabase& database = host::TagDatabase::Shared();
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
        const host::TweakOverrideOption& tweak = o.tweaks[i];
        p.tweakEnable[i] = 1;
        p.tweakName[i] = database.AddString(tweak.name);
        p.tweakValue[i] = tweak.value;
        p.tweakColor[i] = {tweak.color[0], tweak.color[1], tweak.color[2], 1.0f};
        if (tweak.ramp) {
            host::RampShader value;
            value.type = host::ValueType::kScalar;
            instance.Connect(offsetof(ParameterBlock, tweakValue) + i * sizeof(miScalar), value);
            host::RampShader color;
            color.type = host::ValueType::kColor;
            color.from[3] = color.to[3] = 1.0f;
            instance.Connect(offsetof(ParameterBlock, tweakColor) + i * sizeof(miColor), color);
        }
    }
}

void DrawProgress(const std::string& label, int done, int total) {
    constexpr int kWidth = 40;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::string bar = label + "[";
    bar.append(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    bar += "] " + std::to_string(total > 0 ? done * 100 / total : 100) + "%";
    host::ShowProgress(bar);
}

void PrintStats(const std::string& output, const host::Image& image, int samplesPerSide,
                const host::RenderStats& stats) {
    const double seconds = stats.seconds > 0.0 ? stats.seconds : 1e-9;
    std::printf("quintrel-render: wrote %s (%dx%d, %d sample%s per pixel)\n", output.c_str(),
                image.width, image.height, samplesPerSide * samplesPerSide,
                samplesPerSide == 1 ? "" : "s");
    // Figures are written the same whatever locale the loaded library may set.
    char secondsText[32];
    const auto end = std::to_chars(secondsText, secondsText + sizeof secondsText - 1, stats.seconds,
                                   std::chars_format::fixed, 3)
                         .ptr;
    *end = '\0';
    const auto rate = static_cast<unsigned long long>(
        std::llround(static_cast<double>(stats.shadingSamples) / seconds));
    std::printf("quintrel-render: %s s with %d thread%s, %llu shading samples, %llu samples/s\n",
                secondsText, stats.threads, stats.threads == 1 ? "" : "s",
                static_cast<unsigned long long>(stats.shadingSamples), rate);
    std::fflush(stdout);
}

// What stays the same over the frames of one run.
struct Session {
    const host::RenderOptions& options;
    host::ShaderLibrary& library;
    const host::HitSource& view;
    const host::ModelJob* model;  // null for --object
    std::vector<std::unique_ptr<host::ShaderInstance>>& instances;
    host::HostState& setupState;
    bool instanceRequest;
    host::RenderSettings settings;
};

host::BakeSettings BakeSettingsOf(const host::RenderOptions& o,
                                  const host::RenderSettings& settings) {
    host::BakeSettings bake;
    bake.width = o.width;
    bake.height = o.height;
    bake.samplesPerSide = o.samplesPerSide;
    bake.padding = o.padding;
    bake.uvSet = o.uvSet;
    bake.region = o.region;
    bake.threads = settings.threads;
    switch (o.bakeMap) {
        case host::BakeMap::kColor:
            bake.output = host::BakeOutput::kColor;
            break;
        case host::BakeMap::kHeight:
            bake.output = host::BakeOutput::kHeight;
            break;
        case host::BakeMap::kNormal:
            bake.output = host::BakeOutput::kNormal;
            break;
    }
    return bake;
}

// Set-up or tear-down of every instance for one frame.
void InitInstances(Session& session, bool init) {
    if (!session.instanceRequest) {
        return;
    }
    for (const auto& instance : session.instances) {
        session.setupState.state.shader = instance->Function();
        if (init) {
            miBoolean ignored = 0;
            session.library.init(&session.setupState.state, &instance->Parameters(), &ignored);
        } else {
            session.library.exit(&session.setupState.state, &instance->Parameters());
        }
    }
}

// One image. The library reads the frame when it sets up an instance, so
// every frame gets its own set-up and tear-down.
int RenderFrame(Session& session, float frame, const std::string& output) {
    const host::RenderOptions& o = session.options;
    host::ShaderLibrary& library = session.library;
    for (const auto& instance : session.instances) {
        instance->Parameters().frame = frame;
    }
    InitInstances(session, true);
    host::ProgressFunction progress;
    const std::string label =
        o.sequence ? "frame " + std::to_string(static_cast<int>(frame)) + " " : std::string();
    if (isatty(STDERR_FILENO) != 0) {
        progress = [&label](int done, int total) { DrawProgress(label, done, total); };
    }
    host::Image image;
    host::RenderStats stats;
    std::string failure;
    std::string overlaps;
    try {
        if (session.model != nullptr && !o.bakeMesh.empty()) {
            const host::ModelJob& model = *session.model;
            host::BakeResult baked = host::BakeUvLayout(
                model.scene, model.bakeMeshes, *model.camera, *session.instances[model.bakeShader],
                library.shade, BakeSettingsOf(o, session.settings), progress);
            overlaps = host::DescribeOverlaps(model.scene, baked);
            image = std::move(baked.image);
            stats = baked.stats;
        } else {
            std::vector<host::ShaderInstance*> instances;
            for (const auto& instance : session.instances) {
                instances.push_back(instance.get());
            }
            stats = host::RenderImage(session.view, instances, library.shade, session.settings,
                                      image, progress);
        }
    } catch (const std::exception& problem) {
        failure = std::string("render failed: ") + problem.what();
    }
    if (progress && failure.empty()) {
        DrawProgress(label, 1, 1);
        host::FinishProgress();
    }
    InitInstances(session, false);
    if (!failure.empty()) {
        return Failed(failure);
    }
    if (!overlaps.empty()) {
        PrintMessage(MessageKind::kHost, "warning: " + overlaps);
    }
    // The command line let only names of a written format through.
    std::string error = "no image format for this name";
    const bool written = host::FindImageFormat(output) == host::ImageFormat::kPng &&
                         host::WritePng(output, image, &error);
    if (!written) {
        return Failed("cannot write " + output + ": " + error);
    }
    PrintStats(output, image, o.samplesPerSide, stats);
    return 0;
}

int Render(const host::RenderOptions& o) {
    MapDriveC();
    const std::string libraryPath = o.library.empty() ? QUINTREL_SHADER_LIBRARY : o.library;
    host::ShaderLibrary library;
    std::string error;
    if (!host::OpenShaderLibrary(libraryPath, &library, &error)) {
        return Failed("cannot load shader library " + libraryPath + ": " + error);
    }
    void* self = host::OwnModuleHandle();
    if (self == nullptr) {
        return Failed("cannot get the executable's own module handle");
    }
    library.setModuleHandle(self);
    const int version = library.version();
    if (version != QUINTRELMR_INTERFACE_VERSION) {
        return Failed("shader library " + libraryPath + " has interface version " +
                      std::to_string(version) + ", not " +
                      std::to_string(QUINTRELMR_INTERFACE_VERSION));
    }

    int threads = o.threads > 0 ? o.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(threads, 1);

    const host::Scene scene(o.width, o.height, o.object);
    std::unique_ptr<host::ModelJob> model;
    std::vector<std::string> textures{o.texture};
    if (!o.scene.empty()) {
        model = std::make_unique<host::ModelJob>();
        if (!host::PrepareModelJob(o, threads, *model, &error)) {
            return Failed(error);
        }
        textures = model->textures;
    }
    const host::HitSource& view = model && model->tracer
                                      ? static_cast<const host::HitSource&>(*model->tracer)
                                      : static_cast<const host::HitSource&>(scene);
    std::vector<std::unique_ptr<host::ShaderInstance>> instances;
    for (const std::string& texture : textures) {
        instances.push_back(std::make_unique<host::ShaderInstance>());
        FillParameters(o, texture, *instances.back());
    }

    // Set-up and tear-down run on this thread with a state that has no sample.
    host::HostState setupState{};
    setupState.camera = model ? model->camera.get() : &scene.View();
    setupState.worldToObject = model ? nullptr : &scene.WorldToObject();
    setupState.rasterWidth = o.width;
    setupState.state.shader = instances.front()->Function();
    miBoolean instanceRequest = 0;
    library.init(&setupState.state, nullptr, &instanceRequest);

    Session session{o, library, view, model.get(), instances, setupState, instanceRequest != 0, {}};
    session.settings.threads = threads;
    session.settings.samplesPerSide = o.samplesPerSide;
    session.settings.region = o.region;

    int status = 0;
    if (!o.sequence) {
        status = RenderFrame(session, o.frame, o.output);
    } else {
        for (int frame = o.firstFrame; frame <= o.lastFrame && status == 0; ++frame) {
            status = RenderFrame(session, static_cast<float>(frame),
                                 host::FrameFileName(o.output, frame));
        }
    }

    library.exit(&setupState.state, nullptr);
    const size_t heldBlocks = host::HostMemory::Shared().LiveBlocks();
    if (heldBlocks != 0) {
        PrintMessage(MessageKind::kHost, "the shader still holds " + std::to_string(heldBlocks) +
                                             " renderer blocks after its exit");
    }
    const int64_t pins = host::TagDatabase::Shared().OutstandingPins();
    if (pins != 0) {
        PrintMessage(MessageKind::kHost,
                     "the shader left " + std::to_string(pins) + " database accesses pinned");
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const host::CommandLine command = host::ParseCommandLine(argc, argv);
    switch (command.action) {
        case host::CommandAction::kHelp:
            std::fputs(host::UsageText().c_str(), stdout);
            return 0;
        case host::CommandAction::kVersion:
            std::printf("quintrel-render %s\n", QUINTREL_VERSION);
            return 0;
        case host::CommandAction::kError:
            PrintMessage(MessageKind::kHost, command.error);
            return kExitUsage;
        case host::CommandAction::kRender:
            break;
    }
    return Render(command.options);
}
