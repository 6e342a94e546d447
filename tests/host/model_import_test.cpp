// The import process on its own: what it hands back is what the reader in
// this process reads, every way the process can fail gives its one line,
// and an answer that is cut short or has a count changed is refused
// without reading past it.

#include "host/model_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/mesh_transfer.h"
#include "tests/host/cli_runner.h"
#include "tests/host/test_meshes.h"

namespace {

using host_test::ScratchDirectory;

// A glTF with UVs, tangents, two placements and a camera.
std::string WriteModel(const ScratchDirectory& scratch) {
    const std::string path = scratch.File("model.gltf");
    // One placement turns and scales, the other only moves, so neither matrix is the identity and
    // a matrix mixed up with its inverse would show in the comparison.
    host_test::WriteGltf(
        path, {host_test::AtlasCube("box"), host_test::Plane("floor", 2.0)},
        {host_test::GltfRotateZScale(30.0, 0.5), host_test::GltfTranslate(0, -1, 0)},
        host_test::GltfCamera{0.7, 1.5, host_test::GltfTranslate(0, 1, 6)});
    return path;
}

// By default the renderer's own program does the importing; the failure tests pass a script or a
// missing path instead. The other limits keep their defaults unless a test sets them.
host::ImportLimits Limits(const std::string& program = QUINTREL_RENDER) {
    host::ImportLimits limits;
    limits.program = program;
    return limits;
}

// Compares bits, not numbers, so even 0 and -0 count as different: the transfer must not alter a
// value at all.
bool SameBytes(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// Sizes are compared first, so the byte comparison never runs past the shorter vector. T has to be
// a plain value type, since a pointer inside it would be compared as an address.
template <typename T>
bool SameValues(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size() * sizeof(T));
}

// LoadMeshScene reads the file in this process and serves as the reference; ImportMeshScene reads
// the same file through the child process. The scenes are then compared field by field.
TEST(ModelImport, ProcessHandsBackWhatTheReaderReads) {
    ScratchDirectory scratch;
    const std::string path = WriteModel(scratch);
    host::MeshScene here;
    host::MeshScene imported;
    std::string error;
    ASSERT_TRUE(host::LoadMeshScene(path, {}, here, &error)) << error;
    ASSERT_TRUE(host::ImportMeshScene(path, {}, Limits(), imported, &error)) << error;
    // Asserted, not just expected, because the loop indexes both lists by the same number.
    ASSERT_EQ(imported.meshes.size(), here.meshes.size());
    for (size_t i = 0; i < here.meshes.size(); ++i) {
        const host::Mesh& a = here.meshes[i];
        const host::Mesh& b = imported.meshes[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.material, a.material);
        EXPECT_TRUE(SameValues(b.positions, a.positions));
        EXPECT_TRUE(SameValues(b.normals, a.normals));
        EXPECT_TRUE(SameValues(b.tangents, a.tangents));
        EXPECT_TRUE(SameValues(b.bitangents, a.bitangents));
        ASSERT_EQ(b.uvSets.size(), a.uvSets.size());
        // Without any UV sets the loop below would compare nothing and still pass.
        EXPECT_FALSE(a.uvSets.empty());
        for (size_t set = 0; set < a.uvSets.size(); ++set) {
            EXPECT_TRUE(SameValues(b.uvSets[set], a.uvSets[set]));
        }
        EXPECT_TRUE(SameValues(b.triangles, a.triangles));
    }
    ASSERT_EQ(imported.instances.size(), here.instances.size());
    for (size_t i = 0; i < here.instances.size(); ++i) {
        EXPECT_EQ(imported.instances[i].mesh, here.instances[i].mesh);
        EXPECT_TRUE(SameBytes(&imported.instances[i].objectToWorld,
                              &here.instances[i].objectToWorld, sizeof(host::Mat4)));
        EXPECT_TRUE(SameBytes(&imported.instances[i].worldToObject,
                              &here.instances[i].worldToObject, sizeof(host::Mat4)));
    }
    ASSERT_EQ(imported.cameras.size(), 1u);
    ASSERT_EQ(here.cameras.size(), 1u);
    EXPECT_EQ(imported.cameras[0].name, here.cameras[0].name);
    EXPECT_TRUE(SameBytes(&imported.cameras[0].from, &here.cameras[0].from, 3 * sizeof(double)));
    EXPECT_EQ(imported.cameras[0].verticalFov, here.cameras[0].verticalFov);
    EXPECT_EQ(imported.materials, here.materials);
    EXPECT_TRUE(SameBytes(&imported.bounds, &here.bounds, sizeof(host::Bounds)));
}

// An import process that misbehaves: a script run in its place.
std::string WriteScript(const ScratchDirectory& scratch, const std::string& name,
                        const std::string& body) {
    const std::string path = scratch.File(name);
    // The stream is a temporary, closed at the end of this statement. That matters because Linux
    // refuses to execute a file still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // The script is started as a program, so it needs the execute permission.
    chmod(path.c_str(), 0755);
    return path;
}

// Puts a small script in the importer's place for each way a process can go wrong, and checks the
// exact error line.
TEST(ModelImport, EveryFailureOfTheProcessIsOneLine) {
    ScratchDirectory scratch;
    const std::string model = WriteModel(scratch);
    // The scripts send their answer on descriptor 3, and $$ is the shell's own process id, so kill
    // ends the script by that signal. Exit code 3 means out of memory, while exit code 1 is
    // reported as a crash. The case keeps_going closes descriptor 3 and stays alive, so the time
    // limit must hold after the answer has ended too. With exec, sleep replaces the shell and
    // leaves no second process behind when it is stopped.
    const struct {
        const char* name;
        std::string body;
        std::string reason;
    } cases[] = {
        {"crashes", "kill -SEGV $$", "the importer crashed"},
        {"aborts", "kill -ABRT $$", "the importer crashed"},
        {"fails", "exit 1", "the importer crashed"},
        {"out_of_memory", "exit 3", "the importer ran out of its 64 MB (set --import-memory)"},
        {"spins", "kill -XCPU $$", "the importer took longer than 1 s (set --import-time)"},
        {"sleeps", "exec sleep 30", "the importer took longer than 1 s (set --import-time)"},
        {"keeps_going", "exec 3>&-; exec sleep 30",
         "the importer took longer than 1 s (set --import-time)"},
        {"says_nothing", "exit 0", "the importer sent no answer"},
        {"says_junk", "printf 'QMS1junk' >&3", "the importer sent a malformed answer"},
        {"says_too_much", "head -c 70000000 /dev/zero >&3",
         "the importer's answer is larger than its 64 MB (set --import-memory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::ImportLimits limits = Limits(WriteScript(scratch, c.name, c.body));
        // These limits appear in the expected messages. The oversized answer of 70,000,000 bytes
        // is above 64 MB even when a megabyte is 1,048,576 bytes, which makes 67,108,864.
        limits.memoryBytes = 64 * host::kMegabyte;
        // One second keeps the sleeping cases short; their scripts would otherwise run for 30.
        limits.seconds = 1;
        host::MeshScene scene;
        std::string error;
        EXPECT_FALSE(host::ImportMeshScene(model, {}, limits, scene, &error));
        EXPECT_EQ(error, "cannot read " + model + ": " + c.reason);
    }
    host::MeshScene scene;
    std::string error;
    // Nothing was written at this path, so starting the process fails and the system's own error
    // text ends the line.
    EXPECT_FALSE(
        host::ImportMeshScene(model, {}, Limits(scratch.File("no_such_program")), scene, &error));
    EXPECT_EQ(error,
              "cannot read " + model + ": cannot start the importer: No such file or directory");
}

// The reason Assimp gives comes through as the process sent it.
TEST(ModelImport, ReaderReasonComesThrough) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("broken.gltf");
    std::ofstream(path) << "{ not json";
    host::MeshScene here;
    host::MeshScene imported;
    std::string inProcess;
    std::string error;
    // The in-process message is the reference, so the test does not depend on how Assimp words its
    // reason.
    EXPECT_FALSE(host::LoadMeshScene(path, {}, here, &inProcess));
    EXPECT_FALSE(host::ImportMeshScene(path, {}, Limits(), imported, &error));
    EXPECT_EQ(error, inProcess);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("cannot read " + path + ": ", 0), 0u) << error;
}

// The writer takes a file descriptor, so the answer goes through a scratch file. It is closed
// before it is read again, which flushes it and makes the string complete.
std::string AnswerBytes(const host::MeshScene& scene, const ScratchDirectory& scratch) {
    const std::string path = scratch.File("answer");
    FILE* file = std::fopen(path.c_str(), "w+b");
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(host::WriteSceneAnswer(fileno(file), scene));
    std::fclose(file);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Damages a good answer in three ways: cut at every length, lengthened by a byte, and changed one
// byte at a time.
TEST(ModelImport, DamagedAnswersAreRefusedWithinTheirBytes) {
    ScratchDirectory scratch;
    host::MeshScene scene;
    std::string error;
    ASSERT_TRUE(host::LoadMeshScene(WriteModel(scratch), {}, scene, &error)) << error;
    const std::string bytes = AnswerBytes(scene, scratch);
    host::MeshScene read;
    std::string text;
    // The untouched answer must be accepted first, or the refusals below would prove nothing.
    ASSERT_EQ(host::ReadAnswer(bytes, read, &text), host::AnswerKind::kScene) << text;
    for (size_t size = 0; size < bytes.size(); ++size) {
        // A copy of exactly that size, so a read past it is one past the buffer.
        const std::string cut = bytes.substr(0, size);
        EXPECT_EQ(host::ReadAnswer(cut, read, &text), host::AnswerKind::kMalformed) << size;
    }
    // An answer must end exactly where its contents do, so one spare byte is enough to refuse it.
    EXPECT_EQ(host::ReadAnswer(bytes + "x", read, &text), host::AnswerKind::kMalformed);
    // Every byte made large in turn: a count, an index or a length that no
    // longer fits is refused; a changed value may pass, but what passes
    // names only what exists.
    for (size_t at = 4; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // Where the byte falls in a 32-bit count decides the damage: alone in the lowest place it
        // makes 254, in the highest more than four billion. Both slightly wrong and absurd counts
        // are tried.
        damaged[at] = static_cast<char>(0xfe);
        if (host::ReadAnswer(damaged, read, &text) != host::AnswerKind::kScene) {
            // A refused answer needs no further check; the scene is only examined when the reader
            // accepted it.
            continue;
        }
        for (const host::MeshInstance& instance : read.instances) {
            ASSERT_LT(instance.mesh, read.meshes.size()) << at;
        }
        for (const host::Mesh& mesh : read.meshes) {
            // Normals and UVs are looked up by the same vertex index as positions, so a shorter
            // list would be read past its end.
            ASSERT_EQ(mesh.normals.size(), mesh.positions.size()) << at;
            for (const auto& set : mesh.uvSets) {
                ASSERT_EQ(set.size(), mesh.positions.size()) << at;
            }
            for (const auto& triangle : mesh.triangles) {
                for (const uint32_t corner : triangle) {
                    ASSERT_LT(corner, mesh.positions.size()) << at;
                }
            }
            // The size is cast to int to keep the comparison signed; otherwise a negative material
            // would turn into a huge unsigned number.
            ASSERT_LT(mesh.material, static_cast<int>(read.materials.size())) << at;
        }
    }
}

}  // namespace
