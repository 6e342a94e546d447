// Copying a subtree of a document into a copy buffer, and pasting it from
// there into another document: how every rendering thread gets its own copy
// of the graph and how a texture's output type is converted.

#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/torvelle.h"
#include "fileformat/message_list.h"
#include "model/hookup_server.h"
#include "model/node_map.h"

namespace {

// The message of a graph whose links come back to a node they started from.
constexpr const char* kLoopMessage = "Unable to copy Torvelle : the links of its nodes form a loop";

bool IsDocument(const HookupServer* server) {
    return dynamic_cast<const Torvelle*>(server) != nullptr;
}

// The producers of a node's linked inputs that are nodes of a subtree.
bool InputsOf(ZephNode* node, std::vector<ZephNode*>* inputs) {
    inputs->clear();
    std::unique_ptr<NodeList> list(node->ListInputNodes());
    if (list == nullptr) {
        return true;
    }
    // Inputs read from one producer come one after another (a node's
    // document links above all): the casts are made once per run.
    HookupServer* previous = nullptr;
    ZephNode* previousInput = nullptr;
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        HookupServer* producer = *list->Current();
        if (producer != previous) {
            previous = producer;
            auto* input = dynamic_cast<ZephNode*>(producer);
            previousInput = input != nullptr && !IsDocument(input) ? input : nullptr;
        }
        if (previousInput != nullptr) {
            inputs->push_back(previousInput);
        }
    }
    return true;
}

enum class Walk { Acyclic, Loop, NoMemory };

// Depth first without recursion, so a deep chain cannot exhaust the stack:
// a link back to a node whose walk is still open closes a loop.
Walk FindLoop(ZephNode* root) {
    enum class State { Open, Done };
    struct Frame {
        ZephNode* node;
        std::vector<ZephNode*> inputs;
        size_t next;
    };
    try {
        std::unordered_map<const ZephNode*, State> state;
        std::vector<Frame> stack;
        stack.push_back(Frame{root, {}, 0});
        InputsOf(root, &stack.back().inputs);
        state.emplace(root, State::Open);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.inputs.size()) {
                state[top.node] = State::Done;
                stack.pop_back();
                continue;
            }
            ZephNode* input = top.inputs[top.next++];
            auto found = state.find(input);
            if (found != state.end()) {
                if (found->second == State::Open) {
                    return Walk::Loop;
                }
                continue;
            }
            state.emplace(input, State::Open);
            stack.push_back(Frame{input, {}, 0});
            InputsOf(input, &stack.back().inputs);
        }
    } catch (const std::bad_alloc&) {
        return Walk::NoMemory;
    }
    return Walk::Acyclic;
}

// 0 when the subtree can be copied; otherwise the loop is reported and the
// status is 2.
int32_t CheckForLoops(ZephNode* root) {
    switch (FindLoop(root)) {
        case Walk::Acyclic:
            return 0;
        case Walk::Loop:
            PostMessage(kCodeRead, kLoopMessage);
            return kStatusFatal;
        case Walk::NoMemory:
            return kStatusFatal;
    }
    return kStatusFatal;
}

// Where the shared message list stood when a copy or paste began: the
// messages posted after it are the operation's own.
struct MessageMark {
    uint32_t group = 0;
    uint32_t sequence = 0;

    static MessageMark Now() {
        const MessageList* list = MessageList::Shared();
        return list != nullptr ? MessageMark{list->CurrentGroup(), list->CurrentSequence()}
                               : MessageMark{};
    }
    bool Covers(const MessageRecord& record) const {
        return record.group == group ? record.sequence > sequence : record.group == NowGroup();
    }
    static uint32_t NowGroup() {
        const MessageList* list = MessageList::Shared();
        return list != nullptr ? list->CurrentGroup() : 0;
    }
};

// The operation's messages that mark a problem (every level but warnings).
int32_t CountErrors(const MessageMark& mark) {
    int32_t errors = 0;
    try {
        for (const MessageRecord& record : SelectGroup(MessageMark::NowGroup())) {
            if (mark.Covers(record) && record.level != kLevelWarning) {
                ++errors;
            }
        }
    } catch (const std::bad_alloc&) {
        ++errors;
    }
    return errors;
}

void RemoveMessagesSince(const MessageMark& mark) {
    try {
        for (const MessageRecord& record : SelectGroup(MessageMark::NowGroup())) {
            if (mark.Covers(record)) {
                RemoveMessages(record.group, record.sequence);
            }
        }
    } catch (const std::bad_alloc&) {
        // They stay; they are only messages.
    }
}

// Every node that the map made, once; documents are never among them.
std::vector<HookupServer*> NewNodes(const NodeMap& map) {
    std::vector<HookupServer*> made;
    std::unordered_set<const HookupServer*> seen;
    for (int32_t list = 0; list < NodeMap::kListCount; ++list) {
        for (const NodePair& pair : map.Pairs(list)) {
            if (!IsDocument(pair.newObject) && seen.insert(pair.newObject).second) {
                made.push_back(pair.newObject);
            }
        }
    }
    return made;
}

void DeleteAll(const std::vector<HookupServer*>& nodes) {
    for (HookupServer* node : nodes) {
        delete node;
    }
}

// The nodes that the map made but that the new root does not reach belong
// to no subtree and so would never be deleted: they go now.
void DeleteUnreached(const std::vector<HookupServer*>& made, ZephNode* root) {
    std::unordered_set<const HookupServer*> reached;
    std::vector<ZephNode*> order{root};
    reached.insert(root);
    std::vector<ZephNode*> inputs;
    for (size_t next = 0; next < order.size(); ++next) {
        InputsOf(order[next], &inputs);
        for (ZephNode* input : inputs) {
            if (reached.insert(input).second) {
                order.push_back(input);
            }
        }
    }
    for (HookupServer* node : made) {
        if (reached.count(node) == 0) {
            delete node;
        }
    }
}

// Ends a copy or paste: keeps the new root when no error was recorded,
// otherwise deletes everything the map made. The new root, or none.
ZephNode* Settle(NodeMap& map, int32_t list, ZephNode* oldRoot, const MessageMark& mark,
                 int32_t status) {
    std::vector<HookupServer*> made;
    try {
        made = NewNodes(map);
    } catch (const std::bad_alloc&) {
        return nullptr;  // without the list nothing can be tidied
    }
    const int32_t errors = CountErrors(mark) + (status == kStatusFatal ? 1 : 0);
    auto* root = dynamic_cast<ZephNode*>(map.Peek(list, oldRoot));
    if (errors != 0 || root == nullptr) {
        DeleteAll(made);
        return nullptr;
    }
    try {
        DeleteUnreached(made, root);
    } catch (const std::bad_alloc&) {
        // The extra nodes stay; they are only unreachable.
    }
    return root;
}

}  // namespace

void CopyBuffer::Clear() {
    if (root != nullptr && document != nullptr) {
        document->DeleteSubtree(root, document.get());
    }
    root = nullptr;
}

int32_t Torvelle::ConversionFlag(int32_t requestedType, int32_t rootType) {
    if (requestedType == KVE_NONE || requestedType == rootType ||
        (requestedType == KVE_COLOR && rootType == KVE_SHADED)) {
        return 0;
    }
    return 1;
}

int32_t Torvelle::CopySubtree(CopyBuffer* buffer, ZephNode* root, Torvelle* source) {
    if (buffer == nullptr || root == nullptr || source == nullptr) {
        return 1;
    }
    if (buffer->document == nullptr) {
        try {
            buffer->document = std::make_unique<Torvelle>();
        } catch (const std::bad_alloc&) {
            return kStatusFatal;
        }
    }
    buffer->Clear();
    Torvelle* copy = buffer->document.get();
    const MessageMark mark = MessageMark::Now();
    if (CheckForLoops(root) != 0) {
        return kStatusFatal;
    }
    NodeMap map;
    if (!map.Add(NodeMap::kSameKind, source, copy)) {
        return kStatusFatal;
    }
    copy->Tweaker().Clear();
    int32_t status = copy->Tweaker().Merge(source->Tweaker()) ? 0 : kStatusFatal;
    if (status != kStatusFatal) {
        // Neither document's tweaks change until the nodes are cloned.
        map.KeepInterfaces(source);
        map.KeepInterfaces(copy);
        status = root->Clone(&map, KVE_NONE, 0, 0);
    }
    buffer->root = Settle(map, NodeMap::kSameKind, root, mark, status);
    // After the copied nodes are kept or gone: tweaks that nothing reads go.
    copy->Tweaker().RemoveUnused();
    if (buffer->root == nullptr) {
        return kStatusFatal;
    }
    return status;
}

int32_t Torvelle::PasteSubtree(CopyBuffer* buffer, Torvelle* target, int32_t requestedType,
                               ZephNode** pastedRoot) {
    if (pastedRoot != nullptr) {
        *pastedRoot = nullptr;
    }
    if (buffer == nullptr || target == nullptr || pastedRoot == nullptr ||
        buffer->document == nullptr || buffer->root == nullptr) {
        return 1;
    }
    Torvelle* copy = buffer->document.get();
    ZephNode* root = buffer->root;
    const MessageMark mark = MessageMark::Now();
    if (CheckForLoops(root) != 0) {
        return kStatusFatal;
    }
    NodeMap map;
    if (!map.Add(NodeMap::kSameKind, copy, target) || !map.Add(NodeMap::kConverted, copy, target)) {
        return kStatusFatal;
    }
    int32_t status = target->Tweaker().Merge(copy->Tweaker()) ? 0 : kStatusFatal;
    const int32_t flag = ConversionFlag(requestedType, root->Type());
    if (status != kStatusFatal) {
        // Neither document's tweaks change until the nodes are cloned.
        map.KeepInterfaces(copy);
        map.KeepInterfaces(target);
        status = root->Clone(&map, requestedType, flag, 0);
    }
    target->Tweaker().MakeNamesUnique();
    ZephNode* pasted = Settle(map, flag, root, mark, status);
    if (pasted == nullptr) {
        return kStatusFatal;
    }
    RemoveMessagesSince(mark);
    *pastedRoot = pasted;
    return 0;
}
