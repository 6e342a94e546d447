// Every shell recipe of docs/render-host.md, taken from the page itself, runs
// as a reader would run it: from a folder that holds the files the recipes
// name (the source tree's examples and tests, the build tree, a model with a
// mesh "body", a teapot.glb, the four bands of a render), with
// quintrel-render on the PATH. Each must succeed and leave the images it
// names; the bands put together must be the whole render.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/host/cli_runner.h"
#include "tests/host/test_meshes.h"

namespace {

using host_test::DecodedImage;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::ReadTextFile;
using host_test::RunProgram;
using host_test::ScratchDirectory;

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

struct Recipe {
    int line = 0;  // of its first command in the page
    std::string text;
};

// Fenced blocks, and blocks indented by four blanks after a blank line.
std::vector<Recipe> ReadRecipes(const std::string& markdown) {
    std::vector<Recipe> recipes;
    std::istringstream in(markdown);
    bool fenced = false;
    bool indented = false;
    bool previousBlank = true;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            if (fenced) {
                recipes.push_back({number + 1, ""});
            }
            previousBlank = false;
            continue;
        }
        if (fenced) {
            recipes.back().text += line + "\n";
            continue;
        }
        const bool code =
            line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos;
        if (code && (indented || previousBlank)) {
            if (!indented) {
                recipes.push_back({number, ""});
            }
            recipes.back().text += line.substr(4) + "\n";
            indented = true;
        } else {
            indented = false;
        }
        previousBlank = line.find_first_not_of(' ') == std::string::npos;
    }
    return recipes;
}

// The program the recipe starts with, past comments and variable settings
// (a line that only computes a variable, "band=$(( ... ))", runs none).
std::string FirstProgram(const std::string& recipe) {
    std::istringstream lines(recipe);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        bool computes = false;
        while (words >> word && word[0] != '-' && word.find('=') != std::string::npos) {
            computes = computes || word.find("$(") != std::string::npos;
        }
        if (!computes && !word.empty() && word[0] != '#') {
            return word;
        }
    }
    return "";
}

// The files the recipe writes with -o, where it names them plainly.
std::vector<std::string> NamedOutputs(const std::string& recipe) {
    std::vector<std::string> outputs;
    std::istringstream words(recipe);
    for (std::string word, previous; words >> word; previous = word) {
        if (previous == "-o" && word.find_first_of("{}$'\"") == std::string::npos) {
            outputs.push_back(word);
        }
    }
    return outputs;
}

ProcessResult RenderHere(const std::vector<std::string>& arguments) {
    return RunProgram(QUINTREL_RENDER, arguments);
}

TEST(RenderHostRecipes, EveryRecipeRuns) {
    const std::vector<Recipe> recipes =
        ReadRecipes(ReadTextFile(QUINTREL_DOCS_DIR "/render-host.md"));
    ASSERT_GE(recipes.size(), 7u) << "the page's recipes were not found";

    ScratchDirectory scratch;
    const fs::path here = scratch.Path();
    fs::create_directory_symlink(QUINTREL_SOURCE_DIR "/examples", here / "examples");
    fs::create_directory_symlink(QUINTREL_SOURCE_DIR "/tests", here / "tests");
    fs::create_directory_symlink(QUINTREL_BINARY_DIR, here / "build");
    fs::create_directory(here / "out");
    fs::copy_file(QUINTREL_SOURCE_DIR "/examples/wood.tdf", here / "wood.tdf");
    host_test::WriteGltf(scratch.File("model.gltf"), {host_test::UvSphere("body", 1.0, 32, 16)}, {},
                         std::nullopt);
    host_test::WriteGlb(scratch.File("teapot.glb"), {host_test::UvSphere("teapot", 1.0, 32, 16)},
                        {}, std::nullopt);
    // The four bands of a 1024-row render, and the whole to hold them against.
    const std::vector<std::string> view{"wood.tdf", "--res", "1024", "1024"};
    for (int band = 0; band < 4; ++band) {
        std::vector<std::string> arguments = view;
        arguments.insert(arguments.end(), {"--tile", std::to_string(band) + "/4", "-o",
                                           scratch.File("part" + std::to_string(band) + ".png")});
        arguments[0] = scratch.File("wood.tdf");
        ASSERT_EQ(RenderHere(arguments).exitCode, 0);
    }
    std::vector<std::string> whole = view;
    whole[0] = scratch.File("wood.tdf");
    whole.insert(whole.end(), {"-o", scratch.File("reference.png")});
    ASSERT_EQ(RenderHere(whole).exitCode, 0);

    host_test::EnvironmentChanges environment{
        {"PATH", fs::path(QUINTREL_RENDER).parent_path().string() + ":" + std::getenv("PATH")},
        // As the page's first recipe for the OpenImageIO tools exports it.
        {"OIIO_LIBRARY_PATH", QUINTREL_BINARY_DIR "/lib/quintrel"},
        {"SLURM_ARRAY_TASK_ID", "13"},
        {"SLURM_CPUS_PER_TASK", "4"}};
    if (const char* preload = std::getenv("QUINTREL_TOOL_PRELOAD")) {
        // The OpenImageIO tools are not built for the sanitizer the plug-in has.
        environment["LD_PRELOAD"] = preload;
        environment["ASAN_OPTIONS"] = "detect_leaks=0";
    }
    int ran = 0;
    for (size_t i = 0; i < recipes.size(); ++i) {
        const Recipe& recipe = recipes[i];
        SCOPED_TRACE("docs/render-host.md:" + std::to_string(recipe.line) + ":\n" + recipe.text);
        const std::string program = FirstProgram(recipe.text);
        const std::string script = scratch.File("recipe" + std::to_string(i) + ".sh");
        std::ofstream(script) << "cd '" << scratch.Path() << "' || exit 1\n"
                              << "command -v '" << program << "' >/dev/null || exit " << kSkipped
                              << "\n"
                              << recipe.text;
        const ProcessResult run = RunProgram("/bin/bash", {"-e", script}, environment);
        if (run.exitCode == kSkipped) {
            std::cout << "skipped the recipe of line " << recipe.line << ": " << program
                      << " is not installed\n";
            continue;
        }
        ++ran;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        for (const std::string& output : NamedOutputs(recipe.text)) {
            EXPECT_TRUE(fs::exists(here / output)) << output;
        }
    }
    EXPECT_GE(ran, 6);

    const DecodedImage joined = ReadImage(scratch.File("whole.png"));
    const DecodedImage reference = ReadImage(scratch.File("reference.png"));
    ASSERT_TRUE(joined.valid) << joined.error;
    ASSERT_TRUE(reference.valid) << reference.error;
    EXPECT_EQ(joined.width, 1024);
    EXPECT_EQ(joined.height, 1024);
    EXPECT_TRUE(joined.rgba == reference.rgba) << "the bands put together differ from the whole";
}

}  // namespace
