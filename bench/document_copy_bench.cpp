// Copying a document's graph into a copy buffer and pasting it into another
// document, as the texture cache does for every rendering thread. The time
// per node must stay flat as the graph grows: chains and balanced binary
// trees of built-in shader nodes, each bound to its document.
//
// One iteration copies the subtree (which also deletes the previously
// buffered copy), pastes it, and deletes the pasted nodes again.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "document/torvelle.h"
#include "model/interface_description.h"
#include "shader/basic_shader.h"

namespace {

enum class Shape { Chain, Tree };

// Color output of a shader node.
constexpr int32_t kColorOutput = 0;

bool Link(DFcolor& holder, Tc_BasicShader& consumer, Tc_BasicShader& producer) {
    return holder.Link(&producer, kColorOutput, consumer.LinkContext()) == 0 && holder.IsLinked();
}

// Builds the graph in the document; its root, or none.
ZephNode* Build(Torvelle& document, Shape shape, size_t count) {
    std::vector<Tc_BasicShader*> nodes;
    for (size_t i = 0; i < count; ++i) {
        auto* node = new Tc_BasicShader;
        if (!document.AdoptNode(std::unique_ptr<ZephNode>(node), static_cast<int32_t>(i + 1),
                                static_cast<int32_t>(i))) {
            return nullptr;
        }
        node->BindDocument(&document);
        nodes.push_back(node);
    }
    for (size_t i = 0; i < count; ++i) {
        if (shape == Shape::Chain) {
            if (i + 1 < count && !Link(nodes[i]->surfaceColor, *nodes[i], *nodes[i + 1])) {
                return nullptr;
            }
            continue;
        }
        const size_t left = 2 * i + 1;
        const size_t right = 2 * i + 2;
        if (left < count && !Link(nodes[i]->surfaceColor, *nodes[i], *nodes[left])) {
            return nullptr;
        }
        if (right < count && !Link(nodes[i]->environment, *nodes[i], *nodes[right])) {
            return nullptr;
        }
    }
    nodes.front()->SetLayoutColumn(0);
    nodes.front()->SetLayoutRow(0);
    return nodes.front();
}

void CopyAndPaste(benchmark::State& state, Shape shape) {
    const auto count = static_cast<size_t>(state.range(0));
    Torvelle source;
    ZephNode* root = Build(source, shape, count);
    if (root == nullptr) {
        state.SkipWithError("the graph could not be built");
        return;
    }
    CopyBuffer buffer;
    Torvelle target;
    for (auto _ : state) {
        ZephNode* pasted = nullptr;
        if (Torvelle::CopySubtree(&buffer, root, &source) != 0 ||
            Torvelle::PasteSubtree(&buffer, &target, KVE_NONE, &pasted) != 0) {
            state.SkipWithError("copy or paste failed");
            return;
        }
        target.DeleteSubtree(pasted, &target);
    }
    // Seconds per node, shown with an SI prefix (n, u).
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CopyPasteChain(benchmark::State& state) {
    CopyAndPaste(state, Shape::Chain);
}
BENCHMARK(BM_CopyPasteChain)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMicrosecond);

void BM_CopyPasteTree(benchmark::State& state) {
    CopyAndPaste(state, Shape::Tree);
}
BENCHMARK(BM_CopyPasteTree)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
