#pragma once

#include <cstdint>
#include <string>

#include "host/mesh_scene.h"

// The user's model file is read at arm's length: Assimp runs in a process
// of its own, started from this program in its import mode, under a memory
// and a time limit and on a large stack. A file that makes the reader run
// out of memory, spin or crash costs that process and one line of reason,
// never the renderer.
namespace host {

inline constexpr uint64_t kMegabyte = uint64_t{1} << 20;
inline constexpr uint64_t kDefaultImportMemory = uint64_t{4096} * kMegabyte;
inline constexpr uint64_t kMinImportMemory = 16 * kMegabyte;
inline constexpr uint64_t kMaxImportMemory = uint64_t{1} << 40;
inline constexpr int kDefaultImportSeconds = 300;
inline constexpr int kMaxImportSeconds = 86400;

struct ImportLimits {
    uint64_t memoryBytes = kDefaultImportMemory;  // address space beyond the reader's start
    int seconds = kDefaultImportSeconds;          // both wall-clock and processor time
    // The program started in its import mode; empty: this program itself.
    std::string program;
};

// Reads the model file in an import process. False with a one-line reason,
// among them "cannot read FILE: the importer ran out of its 4 GB (set
// --import-memory)" and "cannot read FILE: the importer crashed". A path
// that is not a regular file is refused before anything starts.
bool ImportMeshScene(const std::string& path, const MeshLoadOptions& options,
                     const ImportLimits& limits, MeshScene& scene, std::string* error);

// The import mode: PROGRAM kImportModeWord FILE UV_SET MEMORY_BYTES SECONDS,
// answering on file descriptor 3. main() hands its arguments here when the
// first is the word; the result is the process's exit status.
inline constexpr char kImportModeWord[] = "--model-import-process";
inline constexpr int kImportAnswerFd = 3;
inline constexpr int kImportExitOutOfMemory = 3;
int RunImportMode(int argc, const char* const* argv);

}  // namespace host
