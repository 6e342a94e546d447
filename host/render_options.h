#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/image_region.h"
#include "host/map_set.h"
#include "host/model_import.h"
#include "host/render_outputs.h"
#include "host/sample_depth.h"
#include "host/scene.h"
#include "quintrel/mi_shader.h"

// The command line of quintrel-render, parsed without side effects. The
// options are declared in one table (DeclareOptions in render_options.cpp),
// which also gives the --help text.
namespace host {

inline constexpr int kMaxTweakOverrides = 12;
inline constexpr int kMaxThreads = 1024;
inline constexpr int kMaxResolution = 16384;
inline constexpr int kMaxSamplesPerSide = 16;
// Frame numbers of a sequence: every whole number up to 2^24 is exact in the
// float frame parameter.
inline constexpr int kMaxFrameNumber = 16777216;
inline constexpr int kMaxSequenceFrames = 100000;
inline constexpr int kMaxPadding = 4096;
inline constexpr int kMaxUvSet = 7;  // Assimp keeps up to 8 UV sets
// What the image buffers of one run may take unless --memory-budget says
// otherwise: a 8192 x 8192 PNG fits, a 16384 x 16384 one (about 5 GiB) not.
inline constexpr uint64_t kDefaultMemoryBudget = uint64_t{4} << 30;

// A mesh that gets its own texture file.
struct MeshTexture {
    std::string mesh;
    std::string texture;
};

// One override slot, filled in the order the options name tweaks.
struct TweakOverrideOption {
    std::string name;
    bool hasValue = false;
    float value = 0.0f;
    bool hasColor = false;
    float color[3] = {0.0f, 0.0f, 0.0f};
    bool ramp = false;  // value and colour connected to the host ramp
};

// How a hit is lit: the texture's own lit colour, or the host's physically
// based shading of its attributes.
enum class Look { kShader, kPbr };

struct RenderOptions {
    std::string texture;  // positional argument
    std::string output = "quintrel.png";
    std::string library;  // empty: the shader library of the build tree
    int width = 512;
    int height = 512;
    int threads = 0;  // 0: every hardware thread
    int samplesPerSide = 1;
    ObjectKind object = ObjectKind::kSphere;
    // --seamless W: the square's edge blend, a fraction of its side; 0: none.
    double seamless = 0.0;
    SampleDepth depth = SampleDepth::kDefault;     // --depth
    std::vector<OutputDefinition> outputs;         // --aov, in order
    uint64_t memoryBudget = kDefaultMemoryBudget;  // bytes, --memory-budget
    // The texture check's warnings: shown (the default), hidden (-q) or
    // failing the run (--werror).
    bool quiet = false;
    bool warningsFail = false;
    // --maps: the texture's map set instead of a picture; empty: a picture.
    std::vector<MapDefinition> maps;
    NormalConvention normalConvention = NormalConvention::kOpenGl;
    Look look = Look::kShader;
    std::string environment;           // --environment; empty: the studio
    float environmentRotation = 0.0f;  // degrees about +y
    float environmentIntensity = 1.0f;
    bool shaderLights = false;  // the built-in shader's two lights as well
    bool ground = false;        // a floor under the built-in object

    // Parameter block values.
    int convertTo = 0;
    int source = QUINTRELMR_SOURCE_AUTO;
    int alpha = 0;
    float bumpScale = 1.0f;
    float bumpSize = 1.0f;
    int verbose = 0;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool useShadingPoint = true;
    int space = 0;
    float coordinate[3] = {0.0f, 0.0f, 0.0f};
    float frame = 1.0f;
    // --frames FIRST-LAST: one image per frame, named by FrameFileName.
    bool sequence = false;
    int firstFrame = 1;
    int lastFrame = 1;
    std::vector<TweakOverrideOption> tweaks;

    // The user's model instead of the sphere or plane.
    std::string scene;  // empty: --object
    std::vector<MeshTexture> meshTextures;
    bool hasCameraFrom = false;
    float cameraFrom[3] = {0.0f, 0.0f, 0.0f};
    bool hasCameraTo = false;
    float cameraTo[3] = {0.0f, 0.0f, 0.0f};
    float fov = 0.0f;           // vertical, degrees; 0: the scene's own
    bool cameraFrame = false;   // --camera frame: the framing view, not the file's camera
    bool listScene = false;     // --list: describe the model instead of rendering
    ImportLimits importLimits;  // --import-memory, --import-time
    // --bake MESH: the texture in the mesh's UV layout instead of a view.
    std::string bakeMesh;  // empty: no bake
    int uvSet = 0;
    // --export-gltf FILE.glb: the baked mesh with its map set; empty: none.
    std::string exportGltf;
    int padding = 8;
    // --region or --tile: one part of the image; empty: all of it.
    ImageRegion region;
};

enum class CommandAction { kRender, kHelp, kVersion, kError };

struct CommandLine {
    CommandAction action = CommandAction::kRender;
    std::string error;  // one line, for kError
    RenderOptions options;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The --help text.
std::string UsageText();

}  // namespace host
