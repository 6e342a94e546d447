#include "check/graph_checks.h"

#include <memory>
#include <string>

#include "check/closest_name.h"
#include "check/node_names.h"
#include "components/component_registry.h"
#include "components/t_missing.h"
#include "document/link_loops.h"
#include "document/torvelle.h"

namespace check {
namespace {

// Answers 0 when the text has no node at the entry's line; PlaceLinkRefusals relies on 0 meaning
// "not placed yet".
int64_t NodeLine(const TextureText& text, const NodeEntry& entry) {
    const NodeText* node = text.NodeAt(entry.line);
    return node != nullptr ? node->nodeLine : 0;
}

// Builds one warning in two parts: what is missing and what becomes of the node, then either the
// components its class does offer or, if there are none, a hint about the class name.
void CheckMissing(const NodeTable& table, const TextureText& text, const NodeEntry& entry,
                  Problems* problems) {
    const ComponentRegistry* registry = ComponentRegistry::Existing();
    if (registry == nullptr) {
        return;
    }
    // The stored name is kept for comparing with the catalogue, which holds names in that form;
    // only FileClassName's result goes into the message.
    const std::string storedClass = registry->ClassName(entry.node->ClassIndex()).value_or("");
    const std::string component =
        registry->ComponentName(entry.node->ClassIndex(), entry.node->ComponentIndex())
            .value_or("");
    std::vector<std::string> installed;
    for (const ComponentClass& candidate : registry->Classes()) {
        if (candidate.name != storedClass) {
            continue;
        }
        for (const ComponentEntry& offered : candidate.components) {
            // Entries under kMissingLibrary are skipped, so the message doesn't offer a component
            // that is itself missing.
            if (offered.library != kMissingLibrary) {
                installed.push_back(offered.name);
            }
        }
    }
    const std::string className = FileClassName(storedClass);
    std::string message = "component \"" + className + " " + component + "\" is not installed" +
                          DidYouMean(component, installed) + "; " + NodeLabel(*entry.node, table) +
                          " renders as a placeholder and is written back as read; ";
    if (installed.empty()) {
        std::vector<std::string> classes;
        for (const ComponentClass& candidate : registry->Classes()) {
            classes.push_back(FileClassName(candidate.name));
        }
        message +=
            "no installed component has the class " + className + DidYouMean(className, classes);
    } else {
        std::string list;
        for (const std::string& name : installed) {
            list += (list.empty() ? "" : ", ") + name;
        }
        message += "installed in " + className + ": " + list;
    }
    problems->push_back({NodeLine(text, entry), Severity::kWarning, message});
}

// A depth-first walk from the root with its own stack, so a long chain of nodes costs no call
// depth. The nodes left unmarked are reported, including those that feed only other unreached
// nodes.
void CheckReach(Torvelle& document, const TextureText& text, Problems* problems) {
    NodeTable& table = document.Nodes();
    ZephNode* root = document.FindRoot();
    const NodeEntry* rootEntry = root != nullptr ? table.FindByNode(root) : nullptr;
    if (rootEntry == nullptr) {
        return;  // the reader says so
    }
    std::vector<bool> reached(table.Size(), false);
    // The entry points into the table, so subtracting the address of the first entry gives its
    // position.
    std::vector<size_t> pending{static_cast<size_t>(rootEntry - &table[0])};
    reached[pending.back()] = true;
    while (!pending.empty()) {
        const size_t at = pending.back();
        pending.pop_back();
        for (const size_t input : InputEntries(document, table[at].node)) {
            // Marking a node when it is pushed, not when it is popped, lets it enter the stack
            // once at most. That ends the walk when links form a loop: if 0 reads 2 and 2 reads 0,
            // the second visit to 0 finds it marked.
            if (!reached[input]) {
                reached[input] = true;
                pending.push_back(input);
            }
        }
    }
    for (size_t i = 0; i < table.Size(); ++i) {
        // The document has an entry of its own in the table, but InputEntries leaves it out, so it
        // could look unreached here.
        if (!reached[i] && table[i].node != &document) {
            problems->push_back({NodeLine(text, table[i]), Severity::kWarning,
                                 NodeLabel(*table[i].node, table) +
                                     " is not reached from the root " + NodeLabel(*root, table) +
                                     "; it has no effect"});
        }
    }
}

// The line of the name of the index-th tweak: each tweak begins with a
// "Tweak" line whose value is its kind word ("IF_..."), then its name.
int64_t TweakNameLine(const TextureText& text, int32_t index) {
    // No tweaker block in the text: there is nothing to search.
    if (text.TweakerOpenLine() == 0) {
        return 0;
    }
    int32_t seen = 0;
    for (int64_t n = text.TweakerOpenLine() + 1; n <= static_cast<int64_t>(text.LineCount()); ++n) {
        const std::string_view line = text.Line(n);
        // The closing brace ends the block; "IF_" values further down belong to something else.
        if (FirstWordOf(line) == "}") {
            break;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos &&
            FirstWordOf(line.substr(colon + 1)).rfind("IF_", 0) == 0) {
            // With index 1, the first "IF_" line raises seen from 0 to 1 and the second matches,
            // so the answer is the line after it, where the name stands.
            if (seen == index) {
                return n + 1;
            }
            ++seen;
        }
    }
    return 0;
}

// index counts along with the tweaker's list and is then used to count tweaks in the text, so the
// reported line is right only while both have the same order.
void CheckTweaks(Torvelle& document, const TextureText& text, Problems* problems) {
    QM_Tweaker& tweaker = document.Tweaker();
    int32_t index = 0;
    for (QM_Tweak* tweak = tweaker.First(); tweak != nullptr;
         tweak = tweaker.Next(tweak), ++index) {
        bool used = false;
        for (const NodeEntry& entry : document.Nodes()) {
            // The document is left out, so a tweak counts as used only if another node links it.
            used = used || (entry.node != &document && tweaker.IsUsedBy(entry.node, tweak));
        }
        if (!used) {
            const std::string name = tweak->Name() != nullptr ? tweak->Name() : "";
            problems->push_back({TweakNameLine(text, index), Severity::kWarning,
                                 "tweak \"" + name +
                                     "\" is linked by no node; the texture drops it when it "
                                     "loads, so it cannot be set"});
        }
    }
}

}  // namespace

// A node that reads the same producer through two inputs gets that position twice, so callers must
// cope with duplicates.
std::vector<size_t> InputEntries(Torvelle& document, ZephNode* node) {
    std::vector<size_t> inputs;
    NodeTable& table = document.Nodes();
    // The caller owns the list that ListInputNodes returns; the unique_ptr frees it on each way
    // out.
    std::unique_ptr<NodeList> list(node->ListInputNodes());
    if (list == nullptr || table.Empty()) {
        return inputs;
    }
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        // Inputs are given as producers, which FindByProducer turns back into table entries; one
        // without an entry is passed over.
        const NodeEntry* entry = table.FindByProducer(*list->Current());
        if (entry != nullptr && entry->node != &document) {
            inputs.push_back(static_cast<size_t>(entry - &table[0]));
        }
    }
    return inputs;
}

void CheckGraph(Torvelle& document, const TextureText& text, Problems* problems) {
    for (const NodeEntry& entry : document.Nodes()) {
        if (dynamic_cast<T_Missing*>(entry.node) != nullptr) {
            CheckMissing(document.Nodes(), text, entry, problems);
        }
    }
    CheckReach(document, text, problems);
    CheckTweaks(document, text, problems);
}

void PlaceLinkRefusals(Torvelle& document, const TextureText& text, Problems* problems) {
    const std::string refusal = "Unable to create Torvelle : the links of its nodes";
    bool any = false;
    // The link walk is needed only when a refusal still lacks its line, so that is settled first.
    // rfind with position 0 tests whether the message begins with the text.
    for (const Problem& problem : *problems) {
        any = any || (problem.line == 0 && problem.message.rfind(refusal, 0) == 0);
    }
    if (!any) {
        return;
    }
    NodeTable& table = document.Nodes();
    const LinkWalk walk = WalkLinks(table, &document);
    // A loop takes precedence over the deepest chain; a negative position means that the walk has
    // no such entry.
    const int64_t entry = walk.loopEntry >= 0 ? walk.loopEntry : walk.deepestEntry;
    if (entry < 0 || static_cast<size_t>(entry) >= table.Size()) {
        return;
    }
    const int64_t line = NodeLine(text, table[static_cast<size_t>(entry)]);
    for (Problem& problem : *problems) {
        // The same test as above, so problems that already have a line keep it.
        if (problem.line == 0 && problem.message.rfind(refusal, 0) == 0) {
            problem.line = line;
        }
    }
}

}  // namespace check
