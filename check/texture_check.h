#pragma once

#include <string>

#include "check/problem.h"
#include "check/texture_load.h"

namespace check {

// The judgement of one texture file, shared by the quintrel tool and the
// shader library: the reader's own records (errors make the file fail to
// load, as in Load) and what the reader lets pass without a word, as
// warnings. Problems come in line order, file-wide ones first.
struct TextureCheck {
    bool loaded = false;
    Problems problems;
};

// Reads the file with the components the registry holds and checks it. The
// loaded texture is handed back through texture when one is given.
TextureCheck CheckTexture(const std::string& path, LoadedTexture* texture = nullptr);

// How many of the problems are errors, and warnings.
size_t CountErrors(const Problems& problems);
size_t CountWarnings(const Problems& problems);

}  // namespace check
