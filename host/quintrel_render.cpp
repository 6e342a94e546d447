// quintrel-render: plays the renderer for the quintrelMR shader library.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/frame_names.h"
#include "host/gltf_export.h"
#include "host/host_messages.h"
#include "host/image_writer.h"
#include "host/map_files.h"
#include "host/mesh_occluder.h"
#include "host/model_import.h"
#include "host/model_job.h"
#include "host/render_job.h"
#include "host/render_options.h"
#include "host/render_session.h"
#include "host/run_location.h"
#include "host/scene_listing.h"
#include "host/shader_library.h"
#include "host/texture_check_report.h"
#include "host/tweak_override_check.h"

namespace {

using host::MessageKind;
using host::PrintMessage;

// Exit statuses beside 0 for success: 1 when the run itself fails, 2 when what the user asked for
// cannot be used, either a bad command line or a tweak override that its check rejects.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Prints the reason and hands back the status, so a caller can report and leave in one step with
// return Failed(error).
int Failed(const std::string& reason) {
    PrintMessage(MessageKind::kHost, reason);
    return kExitFailed;
}

// The build tree stands in for drive C, so a fresh build finds its own
// components directory unless the user mapped the drive. An installed
// program leaves the drive alone: its shader library finds the installed
// components beside itself.
void MapDriveC() {
    // A variable that is set but empty still counts as the user's own mapping, since getenv then
    // gives a non-null pointer.
    if (host::RunsFromBuildTree() && std::getenv("QUINTREL_DRIVE_C") == nullptr) {
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 0);
    }
}

// Needs done between 0 and total: a larger done makes kWidth - filled negative, and the cast to
// size_t turns that into a huge length.
void DrawProgress(const std::string& label, int done, int total) {
    constexpr int kWidth = 40;
    // Integer division rounds down: 7 of 30 gives 280 / 30 = 9 marks, 31 dots and 23%. A total of
    // 0 shows a full bar at 100% instead of dividing by zero.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::string bar = label + "[";
    bar.append(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    bar += "] " + std::to_string(total > 0 ? done * 100 / total : 100) + "%";
    host::ShowProgress(bar);
}

void PrintStats(const std::string& output, const host::Image& image, int samplesPerSide,
                const host::RenderStats& stats) {
    // The floor serves only the rate below, which would otherwise divide by zero; the time printed
    // is still stats.seconds itself.
    const double seconds = stats.seconds > 0.0 ? stats.seconds : 1e-9;
    std::printf("wrote %s (%dx%d, %d sample%s per pixel)\n", output.c_str(), image.width,
                image.height, samplesPerSide * samplesPerSide, samplesPerSide == 1 ? "" : "s");
    // Figures are written the same whatever locale the loaded library may set.
    char secondsText[32];
    // to_chars writes no terminator, so the range stops one byte short to leave room for it. If
    // the number does not fit, the returned pointer is the end of that range, and the terminator
    // still lands inside the array. Three decimals are kept: 1.23456 becomes 1.235.
    const auto end = std::to_chars(secondsText, secondsText + sizeof secondsText - 1, stats.seconds,
                                   std::chars_format::fixed, 3)
                         .ptr;
    *end = '\0';
    const auto rate = static_cast<unsigned long long>(
        std::llround(static_cast<double>(stats.shadingSamples) / seconds));
    std::printf("%s s with %d thread%s, %llu shading samples, %llu samples/s\n", secondsText,
                stats.threads, stats.threads == 1 ? "" : "s",
                static_cast<unsigned long long>(stats.shadingSamples), rate);
    // Standard output sent to a file or pipe is normally buffered in blocks; flushing makes each
    // finished frame of a sequence show up at once.
    std::fflush(stdout);
}

// The tweaks as the image's attributes record them.
std::string TweakText(const host::RenderOptions& o) {
    std::string text;
    for (const host::TweakOverrideOption& tweak : o.tweaks) {
        // Without a format or precision, to_chars writes the shortest digits that read back as the
        // same float, so 0.1f is recorded as 0.1 and not as 0.100000001.
        auto number = [](float value) {
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
            return std::string(digits, end);
        };
        text += (text.empty() ? "" : "; ") + tweak.name + "=";
        // A ramp is tested first and leaves only the word, so its contents cannot be read back
        // from the attributes.
        if (tweak.ramp) {
            text += "ramp";
        } else if (tweak.hasColor) {
            text += number(tweak.color[0]) + "," + number(tweak.color[1]) + "," +
                    number(tweak.color[2]);
            // A tweak given both a colour and a value yields two entries under the same name, the
            // colour first.
            if (tweak.hasValue) {
                text += "; " + tweak.name + "=" + number(tweak.value);
            }
        } else {
            text += number(tweak.value);
        }
    }
    return text;
}

// What the files of a model render or bake say beyond the texture: where a
// tangent-space normal points.
std::vector<std::pair<std::string, std::string>> ModelAttributes(const host::RenderOptions& o) {
    std::vector<std::pair<std::string, std::string>> extra;
    if (!o.bakeMesh.empty()) {
        extra.emplace_back("quintrel:bake", o.bakeMesh);
        extra.emplace_back("quintrel:uvSet", std::to_string(o.uvSet));
    }
    // Normals can come from a map or from an extra output, so both lists are searched. One hit is
    // enough, and the entries are added once however many there are.
    bool normal = false;
    for (const host::MapDefinition& map : o.maps) {
        normal = normal || map.kind == host::MapKind::kNormal;
    }
    for (const host::OutputDefinition& output : o.outputs) {
        normal = normal || output.kind == host::OutputKind::kNormal;
    }
    if (normal) {
        extra.emplace_back("quintrel:normalSpace",
                           o.normalConvention == host::NormalConvention::kDirectX
                               ? "tangent: X along +U, Y along -V (green down), Z along the normal"
                               : "tangent: X along +U, Y along +V (green up), Z along the normal");
        extra.emplace_back("quintrel:tangentFrame",
                           "right-handed, mirrored where the UV layout is; tangents of UV set " +
                               std::to_string(o.uvSet));
    }
    return extra;
}

// Renders one frame and writes its files, returning 0 or kExitFailed. With no model the session
// renders by itself; with one, the session passes its shaders to the callback, and RenderModel
// fills the image from them.
int RenderFrame(host::RenderSession& session, const host::RenderOptions& o,
                const host::ModelJob* model, const host::RenderSettings& settings, float frame,
                const std::string& output) {
    host::ProgressFunction progress;
    const std::string label =
        o.sequence ? "frame " + std::to_string(static_cast<int>(frame)) + " " : std::string();
    // When standard error is not a terminal, progress stays an empty function, which keeps bars
    // out of logs. It is tested again below before the bar is closed.
    if (isatty(STDERR_FILENO) != 0) {
        progress = [&label](int done, int total) { DrawProgress(label, done, total); };
    }
    host::Image image;
    host::RenderStats stats;
    std::string error;
    std::string overlaps;
    const bool rendered =
        model == nullptr
            ? session.RenderFrame(frame, progress, &image, &stats, &error)
            : session.RenderFrameWith(
                  frame,
                  [&](std::span<const host::SampleShader* const> shaders, host::Image* out) {
                      return host::RenderModel(*model, o, shaders, settings, progress, out,
                                               &overlaps);
                  },
                  &image, &stats, &error);
    if (!rendered) {
        return Failed(error);
    }
    // Passing the height as both counts forces the bar to 100% before it is finished, and the
    // warnings that follow then start after it.
    if (progress) {
        DrawProgress(label, image.height, image.height);
        host::FinishProgress();
    }
    // Overlaps are only a warning: the frame is still written and the status does not change.
    if (!overlaps.empty()) {
        PrintMessage(MessageKind::kHost, "warning: " + overlaps);
    }
    host::ImageAttributes attributes;
    attributes.software = std::string("quintrel-render ") + QUINTREL_VERSION;
    attributes.textureName = session.Facts().name;
    attributes.textureFile = o.texture;
    attributes.frame = frame;
    attributes.tweaks = TweakText(o);
    attributes.viewTransform = o.look == host::Look::kPbr;
    if (model != nullptr) {
        attributes.extra = ModelAttributes(o);
    }
    std::vector<std::string> written;
    // A map set replaces the plain image: the same pixels go to WriteMaps or to WriteImage, never
    // to both. The glTF export belongs to the map branch, needs a model, and is reached only once
    // the maps are written.
    if (!o.maps.empty()) {
        for (const std::string& file : session.TexturesWithoutHeight()) {
            PrintMessage(MessageKind::kHost,
                         "warning: " + file +
                             " is a Shaded texture, whose bump height the shader's parameters "
                             "do not reach: its height map is 0");
        }
        if (!host::WriteMaps(output, image, o.maps, o.depth, attributes, &written, &error)) {
            return Failed(error);
        }
        if (!o.exportGltf.empty() && model != nullptr &&
            !host::ExportGltf(o.exportGltf, model->scene, model->bakeMeshes, o.uvSet, image, o.maps,
                              session.Facts().name, &error)) {
            return Failed(error);
        }
    } else if (!host::WriteImage(output, image, session.Outputs(), o.depth, attributes, &written,
                                 &error)) {
        return Failed(error);
    }
    // Reached only when every write above succeeded, so a failed frame never prints a "wrote"
    // line.
    PrintStats(output, image, o.samplesPerSide, stats);
    return 0;
}

// The texture check of every texture file of the run, before any pixel, so
// that its errors and warnings come before the shader's own lines. Answers
// whether every file loads; with --werror a warning sets the reason that
// fails the run.
bool CheckTextures(const host::RenderOptions& o, const std::string& libraryPath,
                   std::string* reason) {
    std::vector<std::string> files{o.texture};
    for (const host::MeshTexture& mesh : o.meshTextures) {
        // Meshes often share a texture, and each file should be reported once. The comparison is
        // of the path text, so two spellings of one file are checked twice.
        if (std::find(files.begin(), files.end(), mesh.texture) == files.end()) {
            files.push_back(mesh.texture);
        }
    }
    bool loads = true;
    int warnings = 0;
    // The loop goes on after a file that does not load, so one run reports the problems of all
    // files. The report is made before loads is combined, so a false loads does not skip it.
    for (const std::string& file : files) {
        const host::TextureCheckReport report =
            host::ReportTextureCheck(libraryPath, file, !o.quiet);
        loads = loads && report.loads;
        warnings += report.warnings;
    }
    // The reason is left untouched when warnings are allowed or there are none; the caller takes a
    // non-empty reason as the order to stop.
    if (o.warningsFail && warnings > 0) {
        *reason = std::to_string(warnings) + " texture check warning" + (warnings == 1 ? "" : "s") +
                  ", which --werror makes fail";
    }
    return loads;
}

// --list: the model described on standard output, nothing rendered.
int ListScene(const host::RenderOptions& o) {
    host::MeshScene scene;
    std::string error;
    if (!host::ImportMeshScene(o.scene, {}, o.importLimits, scene, &error)) {
        return Failed(error);
    }
    std::fputs(host::DescribeScene(scene).c_str(), stdout);
    return 0;
}

int Render(const host::RenderOptions& o) {
    // Comes first because it changes the environment, which has to be settled before the session
    // opens the library and before threads are asked for.
    MapDriveC();
    const std::string libraryPath = o.library.empty() ? host::DefaultShaderLibrary() : o.library;
    std::string error;
    std::unique_ptr<host::RenderSession> session =
        host::RenderSession::Open(o, libraryPath, host::OwnModuleHandle(), 2, &error);
    if (!session) {
        return Failed(error);
    }
    // Between the shader's first set-up and the first pixel: the check then
    // finds the components in use and loads none beside the shader's. A
    // check that stops the run sets its exit status here.
    int checkStatus = 0;
    // Kept apart from checkStatus because a texture that does not load lets the rendering go on,
    // while a non-zero checkStatus stops it.
    bool loads = true;
    // The callback writes to loads and checkStatus by reference, so both must stay alive while the
    // session renders. The --werror result is looked at first: if both checks would fail, the
    // status is 1, not 2.
    session->SetFirstFrameCheck([&](host::RenderSession& opened, std::string* reason) {
        loads = CheckTextures(o, libraryPath, reason);
        if (!reason->empty()) {
            checkStatus = kExitFailed;
            return false;
        }
        // Overrides are compared only when every texture loaded and the session can list its
        // tweaks; otherwise they pass unchecked.
        if (loads && !o.tweaks.empty()) {
            if (const std::optional<std::vector<host::TextureTweak>> tweaks = opened.Tweaks()) {
                *reason = host::CheckTweakOverrides(o.texture, o.tweaks, *tweaks);
                if (!reason->empty()) {
                    checkStatus = kExitUsage;
                    return false;
                }
            }
        }
        return true;
    });
    host::RenderSettings settings;
    settings.threads =
        o.threads > 0 ? o.threads : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may answer 0 when the count is unknown, so at least one thread is
    // forced.
    settings.threads = std::max(settings.threads, 1);
    settings.samplesPerSide = o.samplesPerSide;
    settings.region = o.region;
    std::unique_ptr<host::ModelJob> model;
    std::unique_ptr<host::MeshOccluder> occluder;
    if (!o.scene.empty()) {
        model = std::make_unique<host::ModelJob>();
        if (!host::PrepareModelJob(o, settings.threads, *model, &error)) {
            return Failed(error);
        }
        // Counting starts at 1, so the first entry is not added to the session here, and a model
        // with a single texture adds none.
        for (size_t i = 1; i < model->textures.size(); ++i) {
            session->AddTexture(model->textures[i]);
        }
        session->SetSetupCamera(*model->camera);
        if (model->tracer) {
            // The session gets a bare pointer while this function keeps ownership, and the
            // occluder is built on the model's tracer. Both must therefore outlast the rendering.
            occluder = std::make_unique<host::MeshOccluder>(*model->tracer);
            session->SetOccluder(occluder.get());
        }
    }
    int status = 0;
    if (!o.sequence) {
        status = RenderFrame(*session, o, model.get(), settings, o.frame, o.output);
    } else {
        // Both ends are included: 1 to 3 renders three frames. The first failure ends the
        // sequence, leaving the files of earlier frames in place; a first frame beyond the last
        // renders nothing and keeps status 0.
        for (int frame = o.firstFrame; frame <= o.lastFrame && status == 0; ++frame) {
            status = RenderFrame(*session, o, model.get(), settings, static_cast<float>(frame),
                                 host::FrameFileName(o.output, frame));
        }
    }
    // The session goes before the model, since it was handed the occluder that rests on the
    // model's tracer.
    session.reset();
    model.reset();
    // Takes precedence over the status of the frame, which can only say 1: this is how a rejected
    // tweak override ends the program with 2.
    if (checkStatus != 0) {
        return checkStatus;
    }
    // The image of a texture that did not load is the not-loaded result:
    // written, but no success.
    if (!loads && status == 0) {
        status = kExitFailed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the ordinary parsing, so the import mode word is never read as an option or a
    // file. The argc test keeps strcmp from getting a null pointer when there are no arguments.
    if (argc > 1 && std::strcmp(argv[1], host::kImportModeWord) == 0) {
        return host::RunImportMode(argc, argv);
    }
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
    // Branches off before Render, so a listing opens no shader library and leaves the drive
    // mapping alone.
    if (command.options.listScene) {
        return ListScene(command.options);
    }
    return Render(command.options);
}
