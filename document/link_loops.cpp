/*
 * Walks the node table depth first, from a node to the producers linked into it, and finds either
 * a loop or the longest chain of producers. InputsOf turns producers into table positions, which
 * index the state and depth arrays of WalkLinks. An explicit stack replaces recursion, so a long
 * chain cannot exhaust the call stack. The document is left out both as a start and as an input.
 */
#include "document/link_loops.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/hookup_server.h"
#include "model/node_table.h"
#include "model/zeph_node.h"

namespace {

// The table positions of the node's linked producers that are nodes of the
// table other than the document.
void InputsOf(NodeTable& table, ZephNode* node, const ZephNode* document,
              std::vector<size_t>* inputs) {
    inputs->clear();
    std::unique_ptr<NodeList> list(node->ListInputNodes());
    if (list == nullptr) {
        return;
    }
    // The subtraction below yields a position only because the entries lie in one contiguous
    // array.
    const NodeEntry* first = table.Size() > 0 ? &table[0] : nullptr;
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        const NodeEntry* entry = table.FindByProducer(*list->Current());
        if (entry != nullptr && entry->node != document) {
            inputs->push_back(static_cast<size_t>(entry - first));
        }
    }
}

}  // namespace

LinkWalk WalkLinks(NodeTable& table, const ZephNode* document) {
    enum : uint8_t { kNew, kOpen, kDone };
    struct Frame {
        size_t entry;
        std::vector<size_t> inputs;
        size_t next = 0;
    };
    LinkWalk walk;
    std::vector<uint8_t> state(table.Size(), kNew);
    std::vector<size_t> depth(table.Size(), 0);
    std::vector<Frame> stack;
    // Runs once all inputs are done, so their depths are final: without inputs a node gets 1, with
    // inputs of depth 1 and 2 it gets 3.
    const auto finish = [&](const Frame& frame) {
        size_t deepest = 0;
        for (const size_t input : frame.inputs) {
            deepest = std::max(deepest, depth[input]);
        }
        depth[frame.entry] = deepest + 1;
        state[frame.entry] = kDone;
        if (depth[frame.entry] > walk.depth) {
            walk.depth = depth[frame.entry];
            walk.deepestEntry = static_cast<int64_t>(frame.entry);
        }
    };
    for (size_t start = 0; start < table.Size(); ++start) {
        if (state[start] != kNew || table[start].node == document) {
            continue;
        }
        stack.push_back(Frame{start, {}, 0});
        InputsOf(table, table[start].node, document, &stack.back().inputs);
        state[start] = kOpen;
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.inputs.size()) {
                finish(top);
                stack.pop_back();
                continue;
            }
            const size_t input = top.inputs[top.next++];
            // An open input is still on the stack, so the chain has come back to itself; depth
            // then covers only the nodes finished so far.
            if (state[input] == kOpen) {
                walk.loopEntry = static_cast<int64_t>(input);
                return walk;
            }
            if (state[input] == kDone) {
                continue;
            }
            state[input] = kOpen;
            Frame frame{input, {}, 0};
            InputsOf(table, table[input].node, document, &frame.inputs);
            // The push may reallocate the stack and leave top dangling, so top is fetched anew on
            // each pass.
            stack.push_back(std::move(frame));
        }
    }
    return walk;
}
