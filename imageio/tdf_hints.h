#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/render_options.h"

// The configuration hints of the .tdf image plug-in: what a tool tells it
// about the image to make of a texture file. Each hint is a configuration
// attribute of the file's opening (oiiotool --iconfig NAME VALUE) or, for
// tools that pass none (maketx), an environment variable; the attribute wins.
//
//   tdf:width    QUINTREL_TDF_WIDTH    image width in pixels, default 512
//   tdf:height   QUINTREL_TDF_HEIGHT   image height in pixels, default 512
//   tdf:frame    QUINTREL_TDF_FRAME    frame number, default 1
//   tdf:tweaks   QUINTREL_TDF_TWEAKS   "NAME=VALUE;NAME=R,G,B;...", at most 12 tweaks
//   tdf:library  QUINTREL_TDF_LIBRARY  the shader library, default the
//                                      libquintrelMR.so in the folder above the plug-in
//   tdf:memory-budget  QUINTREL_TDF_MEMORY_BUDGET  what the image may take, the
//                                      plug-in's render and the tool's copy (default 4G)
namespace imageio {

struct HintSource {
    // The hint's text from the configuration, if it gives one.
    std::function<std::optional<std::string>(const char* name)> config;
    // The environment variable's text, if it is set.
    std::function<std::optional<std::string>(const char* name)> environment;
};

struct Hints {
    host::RenderOptions options;  // the texture on the plane in object space
    std::string library;          // empty: the default
};

// Reads the hints for texture. On a bad hint returns false with error set to
// a one-line reason naming it.
bool ReadHints(const std::string& texture, const HintSource& source, Hints* hints,
               std::string* error);

}  // namespace imageio
