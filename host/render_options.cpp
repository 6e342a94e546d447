/*
 * Turns the command line into a RenderOptions, or into a help, version or error result.
 * DeclareOptions registers each option with a callback that checks its value and stores it in the
 * options; ReadOrdered then runs once the parse is over and settles what depends on several
 * options: the order of the tweaks, options that exclude or need each other, the region and the
 * memory budget. A bad value is reported by throwing a CLI parse error, which ParseCommandLine
 * catches and turns into a message. The callbacks keep references to the options they fill, so
 * these must stay in place until the parse is done.
 */
#include "host/render_options.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/help_formatter.h"
#include "host/image_writer.h"
#include "host/memory_budget.h"
#include "host/option_values.h"
#include "host/shader_choices.h"

namespace host {
namespace {

const char kUsage[] = "quintrel-render TEXTURE.tdf [options]";

const char kDescription[] =
    "Renders a sphere, a plane or a model file shaded by the quintrelMR shader\n"
    "library with the texture TEXTURE.tdf, or bakes the texture into a mesh's UV\n"
    "layout, and writes the image in the format of its extension.";

const char kFooter[] =
    "Tweak overrides take the shader's override slots in the order their names first\n"
    "appear. Exit status: 0 rendered, 1 render failed, 2 bad command line.";

// A name's position in its table is the number its option works with, so --convert percent stores
// 2. Reordering a table changes what a name means; kObjectNames must also stay in step with kKinds
// in DeclareOptions.
constexpr const char* kConvertNames[] = {"keep", "color", "percent", "bump"};
constexpr const char* kSpaceNames[] = {"internal", "object", "world", "camera", "raster"};
constexpr const char* kObjectNames[] = {"sphere", "plane", "square"};
constexpr const char* kCameraNames[] = {"file", "frame"};
constexpr const char* kLookNames[] = {"shader", "pbr"};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The name messages give an option: its first long name.
std::string MessageName(const std::string& names) {
    // "-t,--threads" gives "--threads": the text is cut from the first double dash up to the next
    // comma. Names without a long form give the first name listed.
    const size_t dashes = names.find("--");
    const std::string name = dashes == std::string::npos ? names : names.substr(dashes);
    return name.substr(0, name.find(','));
}

// Help text that lists names, broken into lines of the help's right column
// between words, never inside a name.
std::string Wrapped(const std::string& before, std::span<const char* const> names,
                    const std::string& after) {
    // The text is first taken apart into words, then refilled greedily. Each entry of names goes
    // in as a single word with its comma attached, so a name that contains a space is still not
    // broken.
    constexpr size_t kWidth = 52;
    std::vector<std::string> words;
    const auto split = [&words](const std::string& text) {
        for (size_t start = 0; start < text.size();) {
            // Without another space the word runs to the end of the text. Runs of spaces yield no
            // empty words, so the blank at the end of before does no harm.
            const size_t space = std::min(text.find(' ', start), text.size());
            if (space > start) {
                words.push_back(text.substr(start, space - start));
            }
            start = space + 1;
        }
    };
    split(before);
    for (size_t i = 0; i < names.size(); ++i) {
        words.push_back(std::string(names[i]) + (i + 1 < names.size() ? "," : ""));
    }
    split(after);
    std::string text;
    size_t lineLength = 0;
    for (const std::string& word : words) {
        // The 1 is the space before the word. A line of 48 characters still takes a word of 3 (52
        // in all), but a word of 4 starts a new line. A word longer than the width gets a line to
        // itself, since an empty line takes whatever comes.
        if (lineLength > 0 && lineLength + 1 + word.size() > kWidth) {
            text += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            text += ' ';
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
    }
    return text;
}

// The options whose order on the command line matters, read after the parse.
struct OrderedOptions {
    // The app owns the options these pointers name, so they are good only as long as the app
    // lives.
    CLI::Option* texture = nullptr;
    CLI::Option* frame = nullptr;
    CLI::Option* frames = nullptr;
    CLI::Option* point = nullptr;
    CLI::Option* coordinate = nullptr;
    CLI::Option* tweak = nullptr;
    CLI::Option* tweakColor = nullptr;
    CLI::Option* rampTweak = nullptr;
    CLI::Option* object = nullptr;
    CLI::Option* scene = nullptr;
    CLI::Option* textureFor = nullptr;
    CLI::Option* list = nullptr;
    std::vector<CLI::Option*> needScene;  // meaningless without --scene
    CLI::Option* bake = nullptr;
    std::vector<CLI::Option*> needBake;  // meaningless without --bake
    CLI::Option* look = nullptr;
    CLI::Option* ground = nullptr;
    std::vector<CLI::Option*> needPbr;  // meaningless without --look pbr
    CLI::Option* maps = nullptr;
    CLI::Option* seamless = nullptr;
    CLI::Option* exportGltf = nullptr;
    CLI::Option* aov = nullptr;
    std::vector<CLI::Option*> needMaps;  // meaningless without --maps
    CLI::Option* region = nullptr;
    CLI::Option* tile = nullptr;
    int tileIndex = 0;
    int tileCount = 0;
};

// An option of `count` values, each handed to `read` with the option's name.
template <typename Read>
CLI::Option* AddValues(CLI::App& app, const std::string& names, const std::string& label, int count,
                       const std::string& description, Read read) {
    // The callback keeps its own copies of name, count and read, because it runs during the parse,
    // long after this function has returned.
    const std::string name = MessageName(names);
    CLI::Option* option = app.add_option(
        names,
        [name, count, read](const CLI::results_t& values) {
            // Every occurrence's values, of which the last occurrence counts;
            // the command line may have run out in the middle of it.
            const size_t wanted = static_cast<size_t>(count);
            // The values of all occurrences arrive in one list. With a count of 4, six values
            // leave a remainder of 2, so the last occurrence is incomplete and is refused.
            if (values.size() % wanted != 0) {
                throw CLI::ArgumentMismatch::AtLeast(name, count, values.size() % wanted);
            }
            // Only the last count values are used. Given --res 64 64 --res 128 256, the reader
            // sees 128 and 256, and the earlier pair is never checked.
            read(name, CLI::results_t(values.end() - count, values.end()));
            return true;
        },
        description);
    option->expected(count)->option_text(label)->type_name(label);
    // Replaces the TakeLast default set in DeclareOptions: the callback needs the whole list to
    // tell a complete last occurrence from a cut one.
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return option;
}

// Hands the range low to high on to ReadWholeNumber and stores the result through out, which must
// still be valid when the command line is parsed.
CLI::Option* AddWhole(CLI::App& app, const std::string& names, const std::string& label, int* out,
                      int low, int high, const std::string& description) {
    return AddValues(app, names, label, 1, description,
                     [out, low, high](const std::string& name, const CLI::results_t& values) {
                         *out = ReadWholeNumber(name, values[0], low, high);
                     });
}

// out must have room for count floats; AddValues passes on exactly that many values, so the loop
// cannot write past them.
CLI::Option* AddNumbers(CLI::App& app, const std::string& names, const std::string& label,
                        float* out, int count, const std::string& description) {
    return AddValues(app, names, label, count, description,
                     [out](const std::string& name, const CLI::results_t& values) {
                         for (size_t i = 0; i < values.size(); ++i) {
                             out[i] = ReadNumber(name, values[i]);
                         }
                     });
}

// Stores the number ReadChoice makes of the name. Only a view of choices is kept, so the table
// must outlive the parse, as the constant tables here do.
CLI::Option* AddChoice(CLI::App& app, const std::string& names, const std::string& label, int* out,
                       std::span<const char* const> choices, const std::string& description) {
    return AddValues(app, names, label, 1, description,
                     [out, choices](const std::string& name, const CLI::results_t& values) {
                         *out = ReadChoice(name, values[0], choices);
                     });
}

// An empty argument, as from an unset variable in a script, is refused here, so it never reaches
// the field.
CLI::Option* AddFileName(CLI::App& app, const std::string& names, const std::string& label,
                         std::string* out, const std::string& description) {
    return AddValues(app, names, label, 1, description,
                     [out](const std::string& name, const CLI::results_t& values) {
                         if (values[0].empty()) {
                             throw CLI::ValidationError(name, "empty file name");
                         }
                         *out = values[0];
                     });
}

void ReadFrames(const std::string& name, const std::string& range, RenderOptions& o) {
    // The dash after a leading minus sign separates, so "-3-5" reads as a
    // first frame of -3 and gets the range message.
    const size_t dash = range.size() > 1 ? range.find('-', 1) : std::string::npos;
    // "12-20" splits at position 2 into 12 and 20. The search starts at position 1, so a lone "-"
    // or a single digit holds no separator and is refused here.
    if (dash == std::string::npos) {
        throw CLI::ValidationError(name, Quoted(range) + " is not FIRST-LAST");
    }
    const std::string first = range.substr(0, dash);
    const std::string last = range.substr(dash + 1);
    o.firstFrame = ReadWholeNumber(name, first, 0, kMaxFrameNumber);
    o.lastFrame = ReadWholeNumber(name, last, 0, kMaxFrameNumber);
    if (o.firstFrame > o.lastFrame) {
        throw CLI::ValidationError(name, "first frame " + first + " is after last frame " + last);
    }
    // Both ends count, so 7-7 is one frame and 10-14 is five. The sum is done in 64 bits so that
    // adding 1 cannot overflow.
    const int64_t count = int64_t{o.lastFrame} - o.firstFrame + 1;
    if (count > kMaxSequenceFrames) {
        throw CLI::ValidationError(name, range + " is " + std::to_string(count) +
                                             " frames (at most " +
                                             std::to_string(kMaxSequenceFrames) + ")");
    }
    // Set only after every check has passed; --frame leaves it alone.
    o.sequence = true;
}

// A size of memory: a whole number of megabytes (M) or gigabytes (G).
// A size as --memory-budget reads it ("512M", "4G", "1.5G"; "GB" and "MB"
// too), within the import's range.
uint64_t ReadMemorySize(const std::string& name, const std::string& text) {
    std::string_view size = text;
    // "4GB" is cut to "4G" and "512MB" to "512M", the spelling ParseMemorySize is given. The
    // length test leaves a bare "GB" as it is.
    if (size.size() > 2 && (size.ends_with("GB") || size.ends_with("MB"))) {
        size.remove_suffix(1);
    }
    const std::optional<uint64_t> bytes = ParseMemorySize(size);
    if (!bytes) {
        throw CLI::ValidationError(name, Quoted(text) + " is not a size such as 512M or 4G");
    }
    // Both limits are themselves allowed. --memory-budget calls ParseMemorySize directly, so
    // neither this range nor the trimming of the B applies to it.
    if (*bytes > kMaxImportMemory || *bytes < kMinImportMemory) {
        throw CLI::ValidationError(name, Quoted(text) + " is out of range (16M to 1024G)");
    }
    return *bytes;
}

// The table of options: each binds its value to its field of o.
OrderedOptions DeclareOptions(CLI::App& app, RenderOptions& o) {
    OrderedOptions ordered;
    // Options copy these defaults at the moment they are added, so this must come before the first
    // one. The group set below works the same way: it covers the options declared after it, up to
    // the next change of group, and moving an option moves it in the help.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    ordered.texture = app.add_option("TEXTURE", o.texture, "texture definition file");

    app.option_defaults()->group("Image");
    AddValues(app, "-o,--output", "FILE", 1,
              "image to write (default quintrel.png); its extension\n"
              "gives the format: .png, .exr, .tif, .jpg, .hdr or any\n"
              "other that OpenImageIO writes",
              [&o](const std::string& name, const CLI::results_t& values) {
                  if (values[0].empty()) {
                      throw CLI::ValidationError(name, "empty file name");
                  }
                  std::string reason;
                  // Asking now whether the format can be written brings out an unusable file name
                  // before any rendering is done.
                  if (!CanWriteImage(values[0], &reason)) {
                      throw CLI::ValidationError(name, reason);
                  }
                  o.output = values[0];
              });
    AddValues(app, "--depth", "D", 1,
              "8, 16, half or float (default 8 for PNG and JPEG,\n"
              "16 for TIFF, half for OpenEXR)",
              [&o](const std::string& name, const CLI::results_t& values) {
                  if (!ParseDepth(values[0], &o.depth)) {
                      throw CLI::ValidationError(
                          name, Quoted(values[0]) + " is not 8, 16, half or float");
                  }
              });
    ordered.aov = AddValues(app, "--aov", "NAME[,NAME...]", 1,
                            "extra outputs: alpha, grey, height, normal, point\n"
                            "or an attribute of a shaded texture by its name;\n"
                            "an .exr holds them as channels, other formats as\n"
                            "one file each (wood.normal.png)",
                            [&o](const std::string& name, const CLI::results_t& values) {
                                // Parsed into a local list first, so o.outputs changes only when
                                // the whole list is good.
                                std::vector<OutputDefinition> outputs;
                                std::string reason;
                                if (!ParseOutputList(values[0], &outputs, &reason)) {
                                    throw CLI::ValidationError(name, reason);
                                }
                                o.outputs = std::move(outputs);
                            });
    ordered.maps = AddValues(app, "--maps", "NAME[,NAME...]", 1,
                             "write texture maps instead of a picture: basecolor,\n"
                             "metallic, roughness, normal, height, emission, opacity,\n"
                             "specular, coat, coat_roughness, ao (--scene only),\n"
                             "or pbr for the first five; an .exr holds them as\n"
                             "channels, other formats"
                             "one file each (floor_basecolor.png)",
                             [&o](const std::string& name, const CLI::results_t& values) {
                                 std::string reason;
                                 if (!ParseMapList(values[0], &o.maps, &reason)) {
                                     throw CLI::ValidationError(name, reason);
                                 }
                             });
    // Listed in needMaps so that ReadOrdered can refuse it without --maps. This callback cannot
    // tell, because --maps may stand later on the command line.
    ordered.needMaps.push_back(AddValues(
        app, "--normal-convention", "NAME", 1,
        "the normal map's green: opengl (default, +V up) or\ndirectx (+V down)",
        [&o](const std::string& name, const CLI::results_t& values) {
            if (values[0] == "opengl") {
                o.normalConvention = NormalConvention::kOpenGl;
            } else if (values[0] == "directx") {
                o.normalConvention = NormalConvention::kDirectX;
            } else {
                throw CLI::ValidationError(name, Quoted(values[0]) + " is not opengl or directx");
            }
        }));
    AddValues(app, "--res", "W H", 2, "image size in pixels (default 512 512)",
              [&o](const std::string& name, const CLI::results_t& values) {
                  // Each side is checked here on its own. Rules that involve the size, such as the
                  // square image, the region and the memory budget, wait for ReadOrdered, because
                  // --res may come after the options they concern.
                  o.width = ReadWholeNumber(name, values[0], 1, kMaxResolution);
                  o.height = ReadWholeNumber(name, values[1], 1, kMaxResolution);
              });
    AddValues(app, "--memory-budget", "SIZE", 1,
              "refuse a render whose image buffers need more than\n"
              "SIZE: 512M, 16G, or a number of MiB (default 4G)",
              [&o](const std::string& name, const CLI::results_t& values) {
                  const std::optional<uint64_t> size = ParseMemorySize(values[0]);
                  if (!size) {
                      throw CLI::ValidationError(
                          name, Quoted(values[0]) + " is not a size from 1M to 1024T");
                  }
                  o.memoryBudget = *size;
              });
    // A 0 is stored as it is. RunParallel would make one thread of it, so the hardware's thread
    // count has to be filled in before the rendering starts.
    AddWhole(app, "-t,--threads", "N", &o.threads, 0, kMaxThreads,
             "rendering threads, 0 for every hardware thread (default 0)");
    // The cost grows with the square: 4 gives 16 samples per pixel, and 16 gives 256.
    AddWhole(app, "--samples", "N", &o.samplesPerSide, 1, kMaxSamplesPerSide,
             "N x N samples per pixel, 1 to 16 (default 1)");
    ordered.object =
        AddValues(app, "--object", "NAME", 1,
                  "sphere (default), plane, or square: the texture's\n"
                  "own [0,1] square, U right and V up, unturned\n"
                  "(needs --res W W)",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      // In the order of kObjectNames, since the number ReadChoice returns for the
                      // name is the index used here.
                      constexpr ObjectKind kKinds[] = {ObjectKind::kSphere, ObjectKind::kPlane,
                                                       ObjectKind::kSquare};
                      o.object = kKinds[ReadChoice(name, values[0], kObjectNames)];
                  });
    ordered.seamless = AddValues(
        app, "--seamless", "W", 1,
        "make the square tile: blend its edges over W of its\nside, above 0 and at most 0.5",
        [&o](const std::string& name, const CLI::results_t& values) {
            o.seamless = ReadNumber(name, values[0]);
            // Written as a negated range so that a NaN, which fails every comparison, is refused
            // as well. 0.5 itself is allowed, 0 is not.
            if (!(o.seamless > 0.0 && o.seamless <= 0.5)) {
                throw CLI::ValidationError(name,
                                           Quoted(values[0]) + " is not above 0 and at most 0.5");
            }
        });
    AddFileName(app, "-l,--library", "FILE", &o.library,
                "shader library to load (default: the build tree's\nlibquintrelMR.so; installed, "
                "its install tree's)");
    ordered.region = AddValues(
        app, "--region", "X0 Y0 X1 Y1", 4,
        "render (or bake) only the pixels from column X0 and\nrow Y0 (counted from the top left) "
        "up to, not\nincluding, X1 and Y1",
        [&o](const std::string& name, const CLI::results_t& values) {
            // In the order the values are typed. Only each number's own range is checked here;
            // whether the corners fit the image is for CheckRegion, once the size is known.
            int* corners[4] = {&o.region.x0, &o.region.y0, &o.region.x1, &o.region.y1};
            for (int i = 0; i < 4; ++i) {
                *corners[i] = ReadWholeNumber(name, values[i], 0, kMaxResolution);
            }
        });
    ordered.tile = AddValues(
        app, "--tile", "I/N", 1,
        "render (or bake) only band I (0 to N-1) of N bands\nof whole rows",
        [&ordered](const std::string& name, const CLI::results_t& values) {
            const std::string& text = values[0];
            const size_t slash = text.find('/');
            if (slash == std::string::npos) {
                throw CLI::ValidationError(name, Quoted(text) + " is not I/N");
            }
            ordered.tileCount = ReadWholeNumber(name, text.substr(slash + 1), 1, kMaxResolution);
            ordered.tileIndex =
                ReadWholeNumber(name, text.substr(0, slash), 0, ordered.tileCount - 1);
        });

    app.option_defaults()->group("Look");
    ordered.look = AddValues(
        app, "--look", "NAME", 1,
        "shader (default): the texture's own lit colour;\n"
        "pbr: the host lights the texture's attributes\n"
        "under --environment",
        [&o](const std::string& name, const CLI::results_t& values) {
            // Position 0 in kLookNames is the shader's own look; the only other name is pbr.
            o.look = ReadChoice(name, values[0], kLookNames) == 0 ? Look::kShader : Look::kPbr;
        });
    // The options put in needPbr are refused by ReadOrdered unless the look ends up as pbr,
    // wherever --look stands on the command line.
    ordered.needPbr.push_back(AddFileName(app, "--environment", "FILE", &o.environment,
                                          "equirectangular HDR image (.exr) that lights the pbr\n"
                                          "look (default: the built-in studio)"));
    ordered.needPbr.push_back(
        AddValues(app, "--environment-rotate", "DEG", 1, "turn the environment about the up axis",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      o.environmentRotation = ReadNumber(name, values[0]);
                  }));
    ordered.needPbr.push_back(
        AddValues(app, "--environment-intensity", "X", 1,
                  "scale the environment's light, 0 or more (default 1)",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      o.environmentIntensity = ReadNumber(name, values[0]);
                      if (o.environmentIntensity < 0.0f) {
                          throw CLI::ValidationError(name, Quoted(values[0]) + " is below 0");
                      }
                  }));
    ordered.needPbr.push_back(app.add_flag("--shader-lights", o.shaderLights,
                                           "light the pbr look with the built-in shader's two\n"
                                           "default lights as well"));
    ordered.ground = app.add_flag("--ground", o.ground,
                                  "a floor under the sphere or plane that catches\n"
                                  "the pbr look's shadows");
    // Besides needing pbr, the floor is barred with --scene and with the square object, which is
    // why it also has a pointer of its own.
    ordered.needPbr.push_back(ordered.ground);

    app.option_defaults()->group("Models");
    ordered.scene = AddFileName(app, "--scene", "FILE", &o.scene,
                                "render this model file (OBJ, glTF, PLY, FBX, ...: what\n"
                                "Assimp reads) instead of --object");
    // Read after the parse: every occurrence counts.
    ordered.textureFor = app.add_option(
                                "--texture-for", [](const CLI::results_t&) { return true; },
                                "shade the mesh MESH with its own texture file")
                             ->option_text("MESH=FILE");
    // Keeps every MESH=FILE pair, where the inherited default would keep just the last.
    // ReadOrdered splits them.
    ordered.textureFor->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Makes a reader that fills three floats and then sets a flag. The flag is what tells a point
    // given as 0 0 0 from one that was not given at all.
    const auto point = [](float* out, bool* given) {
        return [out, given](const std::string& name, const CLI::results_t& values) {
            for (int i = 0; i < 3; ++i) {
                out[i] = ReadNumber(name, values[i]);
            }
            *given = true;
        };
    };
    ordered.needScene.push_back(ordered.textureFor);
    ordered.needScene.push_back(AddValues(app, "--camera-from", "X Y Z", 3,
                                          "put the eye here (default: the file's camera, else\n"
                                          "a view of the whole model)",
                                          point(o.cameraFrom, &o.hasCameraFrom)));
    ordered.needScene.push_back(AddValues(app, "--camera-to", "X Y Z", 3, "look at this point",
                                          point(o.cameraTo, &o.hasCameraTo)));
    ordered.needScene.push_back(
        AddValues(app, "--fov", "DEG", 1, "vertical field of view in degrees, above 0, below 180",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      o.fov = ReadNumber(name, values[0]);
                      // Both ends are excluded, and the negated form refuses a NaN too.
                      if (!(o.fov > 0.0f && o.fov < 180.0f)) {
                          throw CLI::ValidationError(
                              name, Quoted(values[0]) + " is not above 0 and below 180");
                      }
                  }));
    ordered.needScene.push_back(
        AddValues(app, "--camera", "file|frame", 1,
                  "file: the file's first camera where it has one (the\n"
                  "default); frame: a view of the whole model",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      o.cameraFrame = ReadChoice(name, values[0], kCameraNames) == 1;
                  }));
    ordered.list = app.add_flag("--list", o.listScene,
                                "print the model's meshes, bounds, UV sets, cameras\n"
                                "and materials and exit (no TEXTURE needed)");
    // --list needs a model but lifts the demand for TEXTURE, which ReadOrdered checks.
    ordered.needScene.push_back(ordered.list);
    ordered.needScene.push_back(
        AddValues(app, "--import-memory", "SIZE", 1,
                  "memory the model reader may take, as 512M or 4G\n(default 4G)",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      o.importLimits.memoryBytes = ReadMemorySize(name, values[0]);
                  }));
    ordered.needScene.push_back(AddWhole(app, "--import-time", "SECONDS", &o.importLimits.seconds,
                                         1, kMaxImportSeconds,
                                         "seconds the model reader may take (default 300)"));
    ordered.bake = AddValues(app, "--bake", "MESH", 1,
                             "bake the texture into the UV layout of the mesh MESH\n"
                             "(--res is the texture's size)",
                             [&o](const std::string& name, const CLI::results_t& values) {
                                 // An empty o.bakeMesh stands for an ordinary render further on,
                                 // so an empty mesh name cannot be let through.
                                 if (values[0].empty()) {
                                     throw CLI::ValidationError(name, "empty mesh name");
                                 }
                                 o.bakeMesh = values[0];
                             });
    ordered.needScene.push_back(ordered.bake);
    ordered.exportGltf =
        AddValues(app, "--export-gltf", "FILE.glb", 1,
                  "also write the baked mesh with its maps as a glTF 2.0\n"
                  "binary (metallic-roughness material, embedded PNGs);\n"
                  "bakes basecolor, metallic, roughness, normal,\n"
                  "emission and ao unless --maps names the set",
                  [&o](const std::string& name, const CLI::results_t& values) {
                      const std::string& file = values[0];
                      // At least one character must come before the extension: "a.glb" is the
                      // shortest name that passes. The comparison is by case, so "a.GLB" is
                      // refused.
                      if (file.size() < 5 || file.substr(file.size() - 4) != ".glb") {
                          throw CLI::ValidationError(name, Quoted(file) + " does not end in .glb");
                      }
                      o.exportGltf = file;
                  });
    // --export-gltf needs --bake, and --bake in turn needs --scene, so an export always has a
    // model behind it.
    ordered.needBake.push_back(ordered.exportGltf);
    ordered.needBake.push_back(AddWhole(app, "--uv-set", "N", &o.uvSet, 0, kMaxUvSet,
                                        "the UV set to bake into, 0 to 7 (default 0)"));
    ordered.needBake.push_back(AddWhole(app, "--padding", "K", &o.padding, 0, kMaxPadding,
                                        "extend the baked values K texels beyond the UV\n"
                                        "islands' edges (default 8)"));

    app.option_defaults()->group("Shader parameters");
    AddChoice(app, "--convert", "KIND", &o.convertTo, kConvertNames,
              "keep (default), color, percent or bump, or 0 to 3");
    AddValues(app, "--source", "NAME", 1,
              Wrapped("output of a shaded texture: auto (the default: Color+Bump when a "
                      "shader of the texture links Surface_Bump, else Color), ",
                      kSourceNames, "or 0 to 11"),
              [&o](const std::string& name, const CLI::results_t& values) {
                  // auto is not an entry of kSourceNames but a value of its own, so it is tested
                  // before the name is looked up in the table.
                  o.source = values[0] == kAutoSourceName
                                 ? QUINTRELMR_SOURCE_AUTO
                                 : ReadChoice(name, values[0], kSourceNames, kAutoSourceName);
              });
    AddChoice(app, "--alpha", "NAME", &o.alpha, kAlphaNames,
              Wrapped("alpha of a shaded texture: ", kAlphaNames, "or 0 to 14 (default None)"));
    AddNumbers(app, "--bump-scale", "F", &o.bumpScale, 1, "bump scale (default 1)");
    AddNumbers(app, "--bump-size", "F", &o.bumpSize, 1, "bump sample size in percent (default 1)");
    AddWhole(app, "-v,--verbose", "N", &o.verbose, 0, 4, "shader verbosity, 0 to 4 (default 0)");
    AddValues(app, "--scale", "X Y Z", 3, "texture scale per axis, none of them 0 (default 1 1 1)",
              [&o](const std::string& name, const CLI::results_t& values) {
                  for (int i = 0; i < 3; ++i) {
                      o.scale[i] = ReadNumber(name, values[i]);
                      // Any axis at 0 refuses the whole option: "1 0 1" fails at the second value.
                      // Negative scales pass this test.
                      if (o.scale[i] == 0.0f) {
                          throw CLI::ValidationError(
                              name, "a scale of 0 gives an infinite texture factor");
                      }
                  }
              });
    // Bound to no field: --point and --coordinate override each other by position, so ReadOrdered
    // applies them in the order they were typed.
    ordered.point =
        app.add_flag("--point")->description("evaluate at the shading point (the default)");
    ordered.coordinate = AddNumbers(app, "--coordinate", "X Y Z", o.coordinate, 3,
                                    "evaluate at this coordinate instead");
    AddChoice(app, "--space", "NAME", &o.space, kSpaceNames,
              "internal (default), object, world, camera or raster,\nor 0 to 4");
    ordered.frame = AddNumbers(app, "--frame", "F", &o.frame, 1, "frame number (default 1)");
    ordered.frames = AddValues(app, "--frames", "FIRST-LAST", 1,
                               "render frames FIRST to LAST, one image each: a run of #\n"
                               "in the output name becomes the frame number padded\n"
                               "to its length (wood.####.png), otherwise the number\n"
                               "goes before the extension (wood.0001.png)",
                               [&o](const std::string& name, const CLI::results_t& values) {
                                   ReadFrames(name, values[0], o);
                               });
    // The tweak options are read after the parse, in command-line order.
    const auto later = [](const CLI::results_t&) { return true; };
    // The callback accepts anything, and the text stays in the option's results. A callback sees
    // only its own option, while the slots depend on how the three tweak options are mixed.
    ordered.tweak =
        app.add_option("--tweak", later, "override a number tweak (at most 12 tweaks in all)")
            ->option_text("NAME=VALUE");
    ordered.tweakColor =
        app.add_option("--tweak-color", later, "override a colour tweak (components 0 to 1)")
            ->option_text("NAME=R,G,B");
    ordered.rampTweak = app.add_option("--ramp-tweak", later,
                                       "connect the tweak to the host ramp: 0 (black) at the\n"
                                       "left edge of the image to 1 (white) at the right")
                            ->option_text("NAME");
    // Every occurrence has to be kept, because ReadOrdered takes one result for each time the
    // option appears in the parse order.
    for (CLI::Option* option : {ordered.tweak, ordered.tweakColor, ordered.rampTweak}) {
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }

    app.option_defaults()->group("Other");
    app.add_flag("-q,--quiet", o.quiet, "do not show the texture check's warnings");
    app.add_flag("--werror", o.warningsFail,
                 "fail (exit 1) when the texture check warns, before\nrendering");
    // These two flags end the parse with CallForHelp or CallForVersion, which ParseCommandLine
    // turns into its actions; ReadOrdered does not run then.
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("--version", "", "show the version and exit");
    return ordered;
}

// Finds the slot with this name or appends one, so slots stand in the order their names first
// appear. The limit counts different names, and a name already present is found even when the list
// is full. The reference is good only until the next call, since appending may move the list.
TweakOverrideOption& Slot(const std::string& option, std::string_view name, RenderOptions& o) {
    for (TweakOverrideOption& slot : o.tweaks) {
        if (slot.name == name) {
            return slot;
        }
    }
    if (static_cast<int>(o.tweaks.size()) == kMaxTweakOverrides) {
        throw CLI::ValidationError(
            option, "more than " + std::to_string(kMaxTweakOverrides) + " tweaks overridden");
    }
    o.tweaks.emplace_back();
    o.tweaks.back().name = std::string(name);
    return o.tweaks.back();
}

void ReadTweak(const std::string& option, const std::string& pair, RenderOptions& o) {
    // Splits at the first equals sign, so a later one belongs to the value. "=5" has no name and
    // is refused; "gain=" gets past this test with an empty value for ReadNumber to judge.
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw CLI::ValidationError(option, Quoted(pair) + " is not NAME=VALUE");
    }
    // The number is read before the slot is looked up, so a bad one adds no slot.
    const float value = ReadNumber(option, pair.substr(equals + 1));
    TweakOverrideOption& slot = Slot(option, std::string_view(pair).substr(0, equals), o);
    // A colour already in the slot is no obstacle: one name may carry a number and a colour in the
    // same slot. A second number, or a number after a ramp, is refused.
    if (slot.hasValue || slot.ramp) {
        throw CLI::ValidationError(option, "tweak " + Quoted(slot.name) + " already has a value");
    }
    slot.hasValue = true;
    slot.value = value;
}

void ReadTweakColor(const std::string& option, const std::string& pair, RenderOptions& o) {
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw CLI::ValidationError(option, Quoted(pair) + " is not NAME=R,G,B");
    }
    float color[3] = {};
    std::string_view rest = std::string_view(pair).substr(equals + 1);
    for (int i = 0; i < 3; ++i) {
        const size_t comma = rest.find(',');
        // The first two components must be followed by a comma and the third must not. "1,0" fails
        // at the second component and "1,0,0,1" at the third, while "1,0.5,0" passes.
        if ((i < 2) != (comma != std::string_view::npos)) {
            throw CLI::ValidationError(option, Quoted(pair) + " is not NAME=R,G,B");
        }
        color[i] = ReadNumber(option, std::string(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    TweakOverrideOption& slot = Slot(option, std::string_view(pair).substr(0, equals), o);
    // The mirror of the test in ReadTweak: a number in the slot is accepted, a second colour or a
    // ramp is not.
    if (slot.hasColor || slot.ramp) {
        throw CLI::ValidationError(option, "tweak " + Quoted(slot.name) + " already has a colour");
    }
    slot.hasColor = true;
    std::memcpy(slot.color, color, sizeof color);
}

void ReadRampTweak(const std::string& option, const std::string& name, RenderOptions& o) {
    if (name.empty()) {
        throw CLI::ValidationError(option, "empty tweak name");
    }
    TweakOverrideOption& slot = Slot(option, name, o);
    // A ramp shares its slot with nothing, so a number, a colour or an earlier ramp under this
    // name is refused. The whole argument is the name here, equals signs included.
    if (slot.hasValue || slot.hasColor || slot.ramp) {
        throw CLI::ValidationError(option, "tweak " + Quoted(slot.name) + " already has a value");
    }
    slot.ramp = true;
}

// What the per-option callbacks cannot judge alone: the order of the tweak
// options and of --point and --coordinate, and options that exclude each other.
void ReadOrdered(const CLI::App& app, const OrderedOptions& ordered, RenderOptions& o) {
    // Counts how many results of each tweak option have been used. For --tweak a=1 --ramp-tweak b
    // --tweak c=2, the second --tweak takes result 1, and the slots come out as a, b, c.
    std::map<const CLI::Option*, size_t> next;
    for (const CLI::Option* option : app.parse_order()) {
        if (option == ordered.point) {
            // Each occurrence overwrites the one before, so the last of --point and --coordinate
            // decides.
            o.useShadingPoint = true;
        } else if (option == ordered.coordinate) {
            o.useShadingPoint = false;
        } else if (option == ordered.tweak || option == ordered.tweakColor ||
                   option == ordered.rampTweak) {
            const std::string& value = option->results()[next[option]++];
            const std::string name = option->get_name();
            if (option == ordered.tweak) {
                ReadTweak(name, value, o);
            } else if (option == ordered.tweakColor) {
                ReadTweakColor(name, value, o);
            } else {
                ReadRampTweak(name, value, o);
            }
        }
    }
    if (ordered.frame->count() > 0 && ordered.frames->count() > 0) {
        throw CLI::ValidationError("--frame and --frames cannot be used together");
    }
    for (const std::string& pair : ordered.textureFor->results()) {
        // Splits at the first equals sign, so a file name may contain one but a mesh name cannot.
        // Both sides must have text: "body=" and "=a.tdf" are refused. Pairs are kept in the order
        // given, repeated meshes included.
        const size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size()) {
            throw CLI::ValidationError(ordered.textureFor->get_name(),
                                       Quoted(pair) + " is not MESH=FILE");
        }
        o.meshTextures.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
    }
    // Goes by whether both options were typed, not by their values, so even --object sphere, the
    // default, is refused beside --scene.
    const auto conflict = [](const CLI::Option* a, const CLI::Option* b) {
        if (a->count() > 0 && b->count() > 0) {
            throw CLI::ValidationError(a->get_name() + " and " + b->get_name() +
                                       " cannot be used together");
        }
    };
    conflict(ordered.object, ordered.scene);
    conflict(ordered.ground, ordered.scene);
    conflict(ordered.region, ordered.tile);
    conflict(ordered.bake, ordered.frames);
    // These loops run after all values are in, so a dependent option may stand before the one it
    // needs.
    for (const CLI::Option* option : ordered.needScene) {
        if (option->count() > 0 && ordered.scene->count() == 0) {
            throw CLI::ValidationError(option->get_name(), "needs --scene");
        }
    }
    for (const CLI::Option* option : ordered.needBake) {
        if (option->count() > 0 && ordered.bake->count() == 0) {
            throw CLI::ValidationError(option->get_name(), "needs --bake");
        }
    }
    for (const CLI::Option* option : ordered.needPbr) {
        if (option->count() > 0 && o.look != Look::kPbr) {
            throw CLI::ValidationError(option->get_name(), "needs --look pbr");
        }
    }
    if (o.object == ObjectKind::kSquare) {
        conflict(ordered.ground, ordered.object);
        // Compared only now because --object and --res may come in either order.
        if (o.width != o.height) {
            throw CLI::ValidationError("--object square needs a square image (--res W W)");
        }
    }
    if (ordered.seamless->count() > 0) {
        if (o.object != ObjectKind::kSquare) {
            throw CLI::ValidationError(ordered.seamless->get_name(), "needs --object square");
        }
        // The blend needs the whole square.
        conflict(ordered.seamless, ordered.region);
        conflict(ordered.seamless, ordered.tile);
    }
    for (const CLI::Option* option : ordered.needMaps) {
        if (option->count() > 0 && ordered.maps->count() == 0) {
            throw CLI::ValidationError(option->get_name(), "needs --maps");
        }
    }
    // Tested before the default glTF set is filled in below. That set needs no such test, since
    // exporting already requires --bake and with it --scene.
    if (NeedsModel(o.maps) && ordered.scene->count() == 0) {
        throw CLI::ValidationError("--maps: the ao map needs a model (--scene)");
    }
    if (!o.exportGltf.empty()) {
        // The material holds the whole bake.
        conflict(ordered.exportGltf, ordered.region);
        conflict(ordered.exportGltf, ordered.tile);
    }
    // Only an empty list is filled, so maps named with --maps take precedence over the default
    // set.
    if (!o.exportGltf.empty() && o.maps.empty()) {
        o.maps = GltfMapSet();
    }
    if (ordered.maps->count() > 0 || !o.exportGltf.empty()) {
        // Maps are the texture's surface, unlit; other outputs are a picture's.
        conflict(ordered.maps, ordered.look);
        conflict(ordered.maps, ordered.aov);
    }
    if (o.look == Look::kPbr && ordered.bake->count() > 0) {
        // A bake holds the texture's own values for a renderer to light.
        throw CLI::ValidationError("--look pbr and --bake cannot be used together");
    }
    if (ordered.tile->count() > 0) {
        // Each band needs at least one row: 10 bands of an image with 8 rows are refused, 8 bands
        // are one row each.
        if (ordered.tileCount > o.height) {
            throw CLI::ValidationError(ordered.tile->get_name(),
                                       std::to_string(ordered.tileCount) +
                                           " bands, but the image has only " +
                                           std::to_string(o.height) + " rows");
        }
        // Nothing typed is lost by writing o.region here, because --region and --tile together
        // were refused above.
        o.region = TileRegion(ordered.tileIndex, ordered.tileCount, o.width, o.height);
    }
    std::string regionError;
    // Checks typed corners only; a region made from --tile comes from TileRegion and skips this.
    if (ordered.region->count() > 0 && !CheckRegion(o.region, o.width, o.height, &regionError)) {
        throw CLI::ValidationError(ordered.region->get_name(), regionError);
    }
    // Two cases with two messages: no TEXTURE at all here, and an empty string given as TEXTURE
    // below. --list works without either.
    if (ordered.texture->count() == 0 && !o.listScene) {
        throw CLI::ValidationError("no texture file given (see --help)");
    }
    if (o.texture.empty() && !o.listScene) {
        throw CLI::ValidationError("empty texture file name");
    }
    // The budget is checked last because ImageMemory reads the finished options, including the
    // region from --tile and the default maps of a glTF export. Only the part to be rendered is
    // named in the message.
    const ImageRegion part = ResolveRegion(o.region, o.width, o.height);
    const std::string reason =
        OverBudget("a " + std::to_string(part.Width()) + " x " + std::to_string(part.Height()) +
                       (o.bakeMesh.empty() ? " render" : " bake"),
                   ImageMemory(o), o.memoryBudget, "--memory-budget");
    // An empty reason means the buffers fit in the budget.
    if (!reason.empty()) {
        throw CLI::ValidationError(reason);
    }
}

// Used for parsing and for the help text alike, so both show the same usage line, description and
// footer.
std::unique_ptr<CLI::App> MakeApp() {
    auto app = std::make_unique<CLI::App>(kDescription, "quintrel-render");
    app->footer(kFooter);
    app->formatter(std::make_shared<HelpFormatter>(kUsage));
    return app;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    const std::unique_ptr<CLI::App> app = MakeApp();
    // The callbacks write straight into result.options, so after an error some fields may already
    // hold values from the command line; the action has to be looked at first.
    const OrderedOptions ordered = DeclareOptions(*app, result.options);
    // CallForHelp and CallForVersion are themselves kinds of ParseError, so their handlers must
    // stand before the general one, or asking for help would count as an error. ReadOrdered is
    // inside the block because it reports its findings with the same exceptions.
    try {
        app->parse(argc, argv);
        ReadOrdered(*app, ordered, result.options);
    } catch (const CLI::CallForHelp&) {
        result.action = CommandAction::kHelp;
    } catch (const CLI::CallForVersion&) {
        result.action = CommandAction::kVersion;
    } catch (const CLI::ParseError& error) {
        result.action = CommandAction::kError;
        result.error = error.what();
    }
    return result;
}

// Declares the full table on a fresh app without parsing anything. The options object exists only
// to give the callbacks something to refer to, and they never run.
std::string UsageText() {
    const std::unique_ptr<CLI::App> app = MakeApp();
    RenderOptions unused;
    DeclareOptions(*app, unused);
    return app->help();
}

}  // namespace host
