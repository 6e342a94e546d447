// Model files made to take the renderer down, written by the test: node
// trees deep enough to overflow a thread's stack, a few bytes that declare
// counts of hundreds of millions, a FIFO. Each renders, or fails with one
// line, while quintrel-render itself stays within its means.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/host/cli_runner.h"

namespace {

using host_test::ProcessResult;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// A chain of depth nodes, the last placing one triangle.
void WriteDeepGltf(const std::string& path, int depth) {
    // The nodes form a flat array linked by index, so the text itself is nested only a few levels
    // however deep the tree is. The stream closes on return, which completes the file before the
    // renderer is started.
    std::ofstream out(path);
    out << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)";
    // Writes depth - 1 linking nodes. For a depth of 3 they are node 0 with child 1 and node 1
    // with child 2; node 2 is the mesh node written after the loop, which also makes the last
    // comma valid.
    for (int i = 0; i + 1 < depth; ++i) {
        out << R"({"children":[)" << i + 1 << "]},";
    }
    // Three corners (0,0,0), (1,0,0), (0,1,0) as little-endian floats.
    out << R"({"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
        << R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
        << R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
        << R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
        << R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
}

// Nested nodes in the visual scene, the innermost placing one triangle.
void WriteDeepCollada(const std::string& path, int depth) {
    std::ofstream out(path);
    out << R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries><geometry id="g"><mesh>
<source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/>
<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">)";
    // Here the depth is in the text too: each element opens inside the one before, so reading the
    // XML meets the nesting as well as walking the finished scene. The second loop must close
    // exactly as many elements as this one opens.
    for (int i = 0; i < depth; ++i) {
        out << "<node id=\"n" << i << "\">";
    }
    out << R"(<instance_geometry url="#g"/>)";
    for (int i = 0; i < depth; ++i) {
        out << "</node>";
    }
    out << R"(</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
}

// Binary mode writes the bytes as given, and the unnamed stream closes the file before the
// function returns.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A sample that may be installed on the system; the test below adds it to its models only where it
// exists.
const std::string kOutOfMemoryOff = "/usr/share/assimp/models/invalid/OutOfMemory.off";

// One thread and a 16x16 picture keep each run small, so the model is what matters. The 256M
// budget is the figure that the expected error message repeats as 256 MB. Leak detection is turned
// off so that, in a build with AddressSanitizer, a leak report cannot change the exit code or the
// error text.
ProcessResult RenderModel(const std::string& model, const std::string& output) {
    return RunProgram(QUINTREL_RENDER,
                      {"probe.tdf", "-l", QUINTREL_PROBE_SHADER, "--scene", model, "--res", "16",
                       "16", "-t", "1", "--import-memory", "256M", "-o", output},
                      {{"ASAN_OPTIONS", "detect_leaks=0"}});
}

TEST(HostileModels, DeepTreesRender) {
    ScratchDirectory scratch;
    const struct {
        const char* file;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {"deep.gltf", [](const std::string& path) { WriteDeepGltf(path, 17500); }},
        {"deep.dae", [](const std::string& path) { WriteDeepCollada(path, 10000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string model = scratch.File(c.file);
        c.write(model);
        const ProcessResult run = RenderModel(model, scratch.File("out.png"));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(scratch.File("out.png")));
        // Without this the next case would find the picture of the one before and pass the check
        // for its own.
        std::filesystem::remove(scratch.File("out.png"));
    }
}

TEST(HostileModels, HugeCountsRunOutOfTheImportBudgetAlone) {
    ScratchDirectory scratch;
    // 200 million vertices and faces in 52 bytes; 400 million binary
    // vertices with no data at all.
    const std::string off = scratch.File("huge.off");
    // At three 4-byte floats a vertex, 200 million vertices need 2.4 GB, far beyond the 256 MB
    // budget, and the 400 million of the PLY file below need 4.8 GB. Only three vertices and one
    // face really follow the OFF header.
    WriteText(off, "OFF\n200000000 200000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    const std::string ply = scratch.File("huge.ply");
    WriteText(ply,
              "ply\nformat binary_little_endian 1.0\nelement vertex 400000000\n"
              "property float x\nproperty float y\nproperty float z\nelement face 1\n"
              "property list uchar int vertex_indices\nend_header\n");
    std::vector<std::string> models{off, ply};
    if (std::filesystem::exists(kOutOfMemoryOff)) {
        models.push_back(kOutOfMemoryOff);
    }
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        const ProcessResult run = RenderModel(model, scratch.File("out.png"));
        EXPECT_EQ(run.exitCode, 1);
        // The whole error output is compared, not a part of it, so a second line or a crash report
        // from the importer would fail the test. Exit code 1 likewise tells an orderly failure
        // from death by a signal.
        EXPECT_EQ(run.err, "quintrel-render: cannot read " + model +
                               ": the importer ran out of its 256 MB (set --import-memory)\n");
        EXPECT_EQ(run.out, "");
        // A failed import must not leave a picture behind, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("out.png")));
    }
}

TEST(HostileModels, WhatIsNotARegularFileIsRefused) {
    ScratchDirectory scratch;
    // Opening a FIFO for reading would wait for a writer that never comes.
    const std::string fifo = scratch.File("model.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The folder bears a model's extension, as the FIFO does, so the name alone gives no reason to
    // turn it down.
    const std::string folder = scratch.File("folder.gltf");
    std::filesystem::create_directory(folder);
    // /dev/zero can be opened at once but never reaches an end, so reading it whole would not
    // finish. The last reason is the system's own text for a missing file.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {folder, "it is a directory"},
        {scratch.File("missing.obj"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Listing a scene and rendering it both open the model, so each path has to be refused in
        // both modes with the same single line. The listing runs without the import budget that
        // RenderModel sets.
        for (const bool list : {false, true}) {
            const ProcessResult run =
                list ? RunProgram(QUINTREL_RENDER, {"--scene", c.path, "--list"})
                     : RenderModel(c.path, scratch.File("out.png"));
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "quintrel-render: cannot read " + c.path + ": " + c.reason + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
