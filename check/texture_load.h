#pragma once

#include <memory>
#include <string>

#include "check/problem.h"
#include "document/torvelle.h"

namespace check {

// A texture file read the way a texture instance's Load reads it, with the
// reader's records kept as problems instead of being forwarded and dropped.
struct LoadedTexture {
    bool opened = false;
    // What Load decides: no record of a level other than warning, no fatal
    // read.
    bool loaded = false;
    // The document as read; none when the file could not be opened or the
    // read was fatal. A document that did not load is kept for inspection.
    std::unique_ptr<Torvelle> document;
    Problems problems;
};

// Reads the file with the components the registry holds; a file that is not
// regular or is too large (RefusedTextureFile) is one error, unopened. Takes the global
// lock for the read, as Load does; call it from one thread at a time, never
// while the same registry is being loaded.
LoadedTexture LoadTexture(const std::string& path);

}  // namespace check
