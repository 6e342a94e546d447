// One evaluation through component nodes: a constant-colour component alone,
// then chains in which each node's colour input reads the node before it.
// The cost of an extra node is the difference per chain link.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "components/component_registry.h"
#include "components/dynamic_texture.h"
#include "engine/kve_interface.h"
#include "model/interface_description.h"

namespace {

ComponentRegistry* LoadedRegistry() {
    static ComponentRegistry* registry = [] {
        KVE_Initialize();
        ComponentRegistry* shared = ComponentRegistry::Shared();
        const std::string directory = std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/working";
        shared->LoadLibrariesFromDirectory(directory.c_str());
        shared->RebuildCatalogue();
        return shared;
    }();
    return registry;
}

DataFlow* ColorInput(ZephNode* node) {
    return static_cast<T_DynamicTexture*>(node)->FindControl(std::string("Color"))->holder.get();
}

// A chain of constant-colour nodes, the first holding the colour, each later
// one linked to the "Color" output of the one before.
std::vector<std::unique_ptr<ZephNode>> MakeChain(int length) {
    std::vector<std::unique_ptr<ZephNode>> chain;
    for (int i = 0; i < length; ++i) {
        std::unique_ptr<ZephNode> node;
        if (LoadedRegistry()->CreateNodeByName("Test_Probe", "Constant", kTextureColor, 1, node) !=
            0) {
            return {};
        }
        if (chain.empty()) {
            static_cast<DFcolor*>(ColorInput(node.get()))
                ->SetColor(ColorRGB{51.0f, 102.0f, 255.0f});
        } else {
            ZephNode* previous = chain.back().get();
            DataFlow* input = ColorInput(node.get());
            std::unique_ptr<InterfaceList> list(
                input->ListInterfaces(previous, node->LinkContext()));
            input->Link(previous, FindInterfaceByName(list.get(), "Color")->id,
                        node->LinkContext());
        }
        chain.push_back(std::move(node));
    }
    return chain;
}

void BM_ComponentChainEvaluateColor(benchmark::State& state) {
    std::vector<std::unique_ptr<ZephNode>> chain = MakeChain(static_cast<int>(state.range(0)));
    if (chain.empty()) {
        state.SkipWithError("the test component library could not be loaded");
        return;
    }
    ZephNode* last = chain.back().get();
    SampleRecord sample;
    sample.point = {0.5f, 0.25f, 0.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(last->EvaluateColor(&sample));
    }
    state.counters["nodes"] = static_cast<double>(chain.size());
}
BENCHMARK(BM_ComponentChainEvaluateColor)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
