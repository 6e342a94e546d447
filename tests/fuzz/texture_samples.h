#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Torvelle;

// The bits of every value a loaded texture answers at a fixed table of
// points, normals and frames, for every surface attribute: colour, percent
// and bump of a plain texture, and each shaded attribute of a shader. Two
// textures that sample the same give equal lists.
struct TextureSamples {
    bool loaded = false;  // the engine took the document
    int32_t kind = 0;     // KVE_NONE ... KVE_SHADED
    std::vector<uint32_t> bits;
};

// Hands the document to an engine instance, as Load does after a clean
// read, and samples it there. The instance is the caller's first or second
// (0 or 1), kept from call to call; it is cleared afterwards.
TextureSamples SampleTexture(std::unique_ptr<Torvelle> document, int which);

// The first place where two sample lists differ, in words; empty when equal.
std::string SampleDifference(const TextureSamples& first, const TextureSamples& second);
