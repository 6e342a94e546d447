#include "document/torvelle.h"

#include <memory>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileformat/message_list.h"
#include "model/hookup_server.h"

namespace {

bool AtRootPlace(const ZephNode* node) {
    return node->LayoutColumn() == 0 && node->LayoutRow() == 0;
}

bool CanBeRoot(const ZephNode* node) {
    return node->Source() == kSourceTexture || node->Source() == kSourceShader;
}

// Walks on from the nodes in order through the producers of their linked
// inputs, appending each node not yet seen, in breadth order. Documents are
// never part of a subtree. visit(node) runs for every node appended; false
// from it stops the walk with false, and so does a lack of memory.
template <class Visit>
bool WalkSubtree(std::vector<ZephNode*>& order, std::unordered_set<const ZephNode*>& seen,
                 Visit visit) {
    try {
        for (size_t next = 0; next < order.size(); ++next) {
            std::unique_ptr<NodeList> inputs(order[next]->ListInputNodes());
            if (inputs == nullptr) {
                continue;
            }
            // Inputs read from one producer come one after another (a node's
            // document links above all); a repeat of the previous producer
            // was already handled, so it is passed over without the casts.
            HookupServer* previous = nullptr;
            for (inputs->Rewind(); !inputs->AtEnd(); inputs->Next()) {
                HookupServer* producer = *inputs->Current();
                if (producer == previous) {
                    continue;
                }
                previous = producer;
                auto* node = dynamic_cast<ZephNode*>(producer);
                if (node == nullptr || dynamic_cast<Torvelle*>(node) != nullptr ||
                    !seen.insert(node).second) {
                    continue;
                }
                order.push_back(node);
                if (!visit(node)) {
                    return false;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void TorvelleInfo::ReleaseTexts() {
    name.reset();
    version.reset();
    modified.reset();
    author.reset();
    comment.reset();
    search.reset();
}

Torvelle::Torvelle() : ZephNode(KVE_NONE, kSourceDocument) {
    tweaker_.SetOwner(this);
}

Torvelle::~Torvelle() {
    info_.ReleaseTexts();
    triggerBank_.reset();
    DeleteAllNodes();
    nodes_.Clear();
    // Removing the tweaks removes their hookups from our list while it is
    // still there; the list itself goes with the hookup-server base.
    tweaker_.Clear();
}

void Torvelle::SetTriggerBank(std::unique_ptr<QM_TriggerBank> bank) {
    triggerBank_ = std::move(bank);
}

bool Torvelle::AdoptNode(std::unique_ptr<ZephNode> node, int32_t id, int32_t line) {
    if (node == nullptr || node.get() == this) {
        return false;
    }
    if (nodes_.Contains(node.get())) {
        (void)node.release();  // ours already
        return true;
    }
    if (!nodes_.Append(node.get(), id, line)) {
        return false;
    }
    (void)node.release();
    return true;
}

ZephNode* Torvelle::FindRoot() {
    for (const NodeEntry& entry : nodes_) {
        if (entry.node != this && AtRootPlace(entry.node) && CanBeRoot(entry.node)) {
            return entry.node;
        }
    }
    return nullptr;
}

void Torvelle::SetRoot(ZephNode* node) {
    if (node == nullptr) {
        return;
    }
    for (const NodeEntry& entry : nodes_) {
        if (entry.node != node && AtRootPlace(entry.node)) {
            return;  // the first root stays
        }
    }
    if (nodes_.Contains(node) && node != this && CanBeRoot(node)) {
        node->SetLayoutColumn(0);
        node->SetLayoutRow(0);
    }
}

int32_t Torvelle::AppendSubtree(ZephNode* root) {
    if (root == nullptr || root == this || dynamic_cast<Torvelle*>(root) != nullptr) {
        return kStatusFatal;
    }
    std::vector<ZephNode*> order;
    std::unordered_set<const ZephNode*> seen;
    try {
        order.push_back(root);
        seen.insert(root);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    const bool walked = WalkSubtree(order, seen, [](ZephNode*) { return true; });
    if (!walked) {
        return kStatusFatal;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        if (!nodes_.Append(order[i], 0, 0)) {
            // What could not be entered has no owner: it goes, which unlinks
            // the nodes that read from it.
            for (size_t j = i; j < order.size(); ++j) {
                if (!nodes_.Contains(order[j])) {
                    delete order[j];
                }
            }
            return kStatusFatal;
        }
    }
    return 0;
}

void Torvelle::DeleteSubtree(ZephNode* root, ZephNode* keep) {
    if (root == nullptr) {
        return;
    }
    std::vector<ZephNode*> order;
    std::unordered_set<const ZephNode*> seen;
    try {
        order.push_back(root);
        seen.insert(root);
        if (keep != nullptr && keep != root) {
            order.push_back(keep);
            seen.insert(keep);
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    // A walk cut short by a lack of memory still deletes what it reached.
    WalkSubtree(order, seen, [](ZephNode*) { return true; });
    std::vector<ZephNode*> doomed;
    try {
        doomed.reserve(order.size());
    } catch (const std::bad_alloc&) {
    }
    for (ZephNode* node : order) {
        if (node == keep || node == this || dynamic_cast<Torvelle*>(node) != nullptr) {
            continue;
        }
        try {
            doomed.push_back(node);
        } catch (const std::bad_alloc&) {
            nodes_.Remove(node);
            delete node;
        }
    }
    nodes_.RemoveNodes(doomed);
    for (ZephNode* node : doomed) {
        delete node;
    }
}

void Torvelle::DeleteAllNodes() {
    // Taken out first: a node's going must not find the table half gone.
    const std::vector<NodeEntry> entries = nodes_.TakeAll();
    for (const NodeEntry& entry : entries) {
        if (entry.node != this) {
            delete entry.node;
        }
    }
}
