// The host's tile loop on one thread through the shader library's block
// entry point against the same library shading sample by sample, in one
// run: the built-in sphere at 256 x 256 with wood (shaded, its bump linked)
// and with a Color texture (marble). Items are shading samples; the render
// runs on a thread of its own, so the times are wall times.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "host/output_shading.h"
#include "host/render_job.h"
#include "host/scene.h"
#include "host/shader_library.h"
#include "host/tag_database.h"
#include "host/texture_probe.h"

namespace {

constexpr int kSide = 256;

// One set-up instance per texture for the whole run, with a shader for the
// library's block entry point and one without it.
struct Setup {
    host::ShaderLibrary blocks;
    host::ShaderLibrary single;
    host::Camera camera{kSide, kSide, {}};
    host::HostState state{};
    host::ShaderInstance main;
    host::TextureFacts facts;
    std::unique_ptr<host::OutputShader> blockShader;
    std::unique_ptr<host::OutputShader> singleShader;
};

Setup* Loaded(const std::string& file, int source) {
    static std::map<std::string, std::unique_ptr<Setup>> setups;
    if (auto found = setups.find(file); found != setups.end()) {
        return found->second.get();
    }
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 1);
    auto setup = std::make_unique<Setup>();
    std::string error;
    if (!host::OpenShaderLibrary(QUINTREL_SHADER_LIBRARY, &setup->blocks, &error) ||
        setup->blocks.shadeBlock == nullptr) {
        return setups.emplace(file, nullptr).first->second.get();
    }
    setup->blocks.setModuleHandle(host::OwnModuleHandle());
    setup->single = setup->blocks;
    setup->single.shadeBlock = nullptr;
    setup->state.camera = &setup->camera;
    setup->state.state.shader = setup->main.Function();
    miBoolean ignored = 0;
    setup->blocks.init(&setup->state.state, nullptr, &ignored);
    ParameterBlock& p = setup->main.Parameters();
    p.fileName = host::TagDatabase::Shared().AddString(file);
    p.source = source;
    p.scale = {1.0f, 1.0f, 1.0f};
    p.useShadingPoint = 1;
    p.bumpScale = 1.0f;
    p.bumpSize = 1.0f;
    setup->blocks.init(&setup->state.state, &p, &ignored);
    setup->facts = host::ProbeTexture(setup->blocks, setup->main, setup->state, 2);
    setup->blockShader = std::make_unique<host::OutputShader>(
        setup->blocks, setup->main, std::vector<host::OutputDefinition>{}, setup->facts);
    setup->singleShader = std::make_unique<host::OutputShader>(
        setup->single, setup->main, std::vector<host::OutputDefinition>{}, setup->facts);
    return setups.emplace(file, std::move(setup)).first->second.get();
}

void Render(benchmark::State& state, const std::string& file, int source, bool blocks) {
    Setup* setup = Loaded(file, source);
    if (setup == nullptr || !setup->facts.loaded) {
        state.SkipWithError("texture or shader library not loaded");
        return;
    }
    const host::Scene scene(kSide, kSide, host::ObjectKind::kSphere);
    host::RenderSettings settings;
    const host::SampleShader& shader = blocks ? *setup->blockShader : *setup->singleShader;
    uint64_t samples = 0;
    for (auto _ : state) {
        host::Image image;
        samples += host::RenderImage(scene, shader, settings, image, {}).shadingSamples;
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(samples));
}

const std::string kWood = QUINTREL_SOURCE_DIR "/examples/wood.tdf";
const std::string kMarble = QUINTREL_SOURCE_DIR "/examples/marble.tdf";

void BM_WoodSphereSingle(benchmark::State& state) {
    Render(state, kWood, 2, false);
}
BENCHMARK(BM_WoodSphereSingle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WoodSphereBlocks(benchmark::State& state) {
    Render(state, kWood, 2, true);
}
BENCHMARK(BM_WoodSphereBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarbleSphereSingle(benchmark::State& state) {
    Render(state, kMarble, 0, false);
}
BENCHMARK(BM_MarbleSphereSingle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarbleSphereBlocks(benchmark::State& state) {
    Render(state, kMarble, 0, true);
}
BENCHMARK(BM_MarbleSphereBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
