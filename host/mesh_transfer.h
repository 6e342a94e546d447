#pragma once

#include <string>
#include <string_view>

#include "host/mesh_scene.h"

// The byte form in which the import process hands a model back: a scene
// read from the file, or the one-line reason it was not. The reader trusts
// no count in it: every array must fit in the bytes that are left, every
// index must name what exists, and nothing may follow the end.
namespace host {

// Writes the answer to the file descriptor, buffered; false when a write fails.
bool WriteSceneAnswer(int fd, const MeshScene& scene);
bool WriteErrorAnswer(int fd, const std::string& reason);

enum class AnswerKind { kScene, kError, kMalformed };

// kScene fills scene with its meshes, placements, cameras and materials
// (FinishMeshScene completes it); kError sets text to the reason sent;
// kMalformed sets text to what is wrong with the bytes.
AnswerKind ReadAnswer(std::string_view bytes, MeshScene& scene, std::string* text);

}  // namespace host
