/*
 * Reads a loaded document once and copies what it finds into a plain TextureFacts record, made of
 * strings and numbers that hold no pointers into the document. GatherFacts goes through the
 * header, root, trigger bank, tweaks and nodes in turn, and leaves a field at its default where
 * the document has nothing to give. NotLoaded serves the other case, a file that gave no usable
 * document, by printing its errors.
 */
#include "tools/quintrel/texture_facts.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "check/node_names.h"
#include "check/problem_text.h"
#include "components/component_registry.h"
#include "components/t_missing.h"
#include "document/link_loops.h"
#include "model/interface_description.h"
#include "model/texture_kind.h"
#include "model/value_kind.h"
#include "tools/quintrel/tool_commands.h"

namespace tool {
namespace {

std::string TrimRight(std::string text) {
    // The empty test comes first because back() must not be called on an empty string.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' ||
                             text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

// The comment's lines, trimmed, joined by line feeds.
std::string Description(const std::optional<std::string>& comment) {
    if (!comment.has_value()) {
        return "";
    }
    std::string text;
    std::string line;
    std::istringstream lines(*comment);
    while (std::getline(lines, line)) {
        // No separator is added while the text is still empty, so leading blank lines vanish while
        // inner ones stay: "\r\nA\r\n\r\nB" gives "A\n\nB". The last trim drops trailing blank
        // lines.
        text += (text.empty() ? "" : "\n") + TrimRight(line);
    }
    return TrimRight(text);
}

// A tweak's value as its "Tweak" line writes it.
std::string TweakValue(QM_Tweak& tweak) {
    std::ostringstream stream;
    tweak.Write(stream, nullptr);
    const std::string line = stream.str();
    // The value starts after the first " : ", three characters long. A line without it gives an
    // empty value.
    const size_t colon = line.find(" : ");
    return colon == std::string::npos ? "" : TrimRight(line.substr(colon + 3));
}

}  // namespace

const char* ValueKindWord(int32_t kind) {
    // A kind without a name gets a word too, so callers can build a std::string from the result
    // without a null test.
    const char* name = ValueKindName(kind);
    return name != nullptr ? name : "unknown";
}

TextureFacts GatherFacts(Torvelle& document) {
    TextureFacts facts;
    const TorvelleInfo& info = document.Info();
    facts.name = info.name.value_or("Unnamed");
    facts.description = Description(info.comment);
    facts.scale = info.scale;
    facts.kind = "none";
    if (ZephNode* root = document.FindRoot()) {
        // The source is tested before the type, so a shader root is "Shaded" whatever its type. A
        // root that fits no case, like a missing root, leaves "none".
        if (root->Source() == kSourceShader) {
            facts.kind = "Shaded";
        } else if (root->Type() == KVE_COLOR) {
            facts.kind = "Color";
        } else if (root->Type() == KVE_PERCENT) {
            facts.kind = "Percent";
        } else if (root->Type() == KVE_BUMP) {
            facts.kind = "Bump";
        }
    }
    if (QM_TriggerBank* bank = document.TriggerBank()) {
        facts.animStart = bank->FirstFrame();
        facts.animEnd = bank->LastFrame();
        for (int i = 0; i < QM_TriggerBank::kTriggerCount; ++i) {
            const QM_Trigger* trigger = bank->Trigger(i);
            // Triggers equal to a default one are left out. The index is stored with each fact
            // because the list may have gaps.
            if (trigger != nullptr && !(*trigger == QM_Trigger{})) {
                facts.triggers.push_back({i, trigger->startFrame, trigger->endFrame,
                                          trigger->startValue, trigger->endValue});
            }
        }
    }
    QM_Tweaker& tweaker = document.Tweaker();
    for (QM_Tweak* tweak = tweaker.First(); tweak != nullptr; tweak = tweaker.Next(tweak)) {
        facts.tweaks.push_back({tweak->Name() != nullptr ? tweak->Name() : "",
                                ValueKindWord(tweak->Kind()), TweakValue(*tweak)});
    }
    const ComponentRegistry* registry = ComponentRegistry::Existing();
    for (const NodeEntry& entry : document.Nodes()) {
        // The document sits in its own node table and is not counted. Without a registry no class
        // can be named, so both the count and the component list stay empty.
        if (entry.node == &document || registry == nullptr) {
            continue;
        }
        ++facts.nodes;
        ComponentFact fact;
        fact.className =
            check::FileClassName(registry->ClassName(entry.node->ClassIndex()).value_or("?"));
        fact.component =
            registry->ComponentName(entry.node->ClassIndex(), entry.node->ComponentIndex())
                .value_or("?");
        fact.state = entry.node->Source() == kSourceShader             ? "built in"
                     : dynamic_cast<T_Missing*>(entry.node) != nullptr ? "missing"
                                                                       : "installed";
        // Each class and component pair is listed once, while the count takes in every node: three
        // nodes, two of them of the same component, give nodes 3 and two entries. The state is
        // that of the first one met.
        const bool known = std::any_of(
            facts.components.begin(), facts.components.end(), [&](const ComponentFact& other) {
                return other.className == fact.className && other.component == fact.component;
            });
        if (!known) {
            facts.components.push_back(fact);
        }
    }
    // The walk is done only below 1,048,576 nodes. From there on the depth is left at 0.
    if (document.Nodes().Size() < (size_t{1} << 20)) {
        facts.depth = WalkLinks(document.Nodes(), &document).depth;
    }
    return facts;
}

int NotLoaded(const std::string& subcommand, const std::string& file,
              const check::LoadedTexture& texture) {
    // Warnings are skipped, since they are not what stopped the load.
    for (const check::Problem& problem : texture.problems) {
        if (check::IsError(problem)) {
            std::fprintf(stderr, "%s\n", check::ProblemLine(file, problem).c_str());
        }
    }
    Complain(subcommand, file + ": not loaded");
    return kExitProblems;
}

}  // namespace tool
