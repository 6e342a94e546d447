/*
 * Makes a new texture file from a kind and, where wanted, a component. RunNew picks the kind, has
 * FindComponent check the component against the registry, and settles whether the target may be
 * written. BuildTexture then assembles a document in memory: a lone node at the root, or the
 * built-in shader, optionally fed by the component. Its canonical text is written last, so a
 * failure up to then leaves an existing file untouched, and the finished file is checked like any
 * other.
 */
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "check/closest_name.h"
#include "check/node_names.h"
#include "check/problem_text.h"
#include "check/texture_check.h"
#include "components/component_registry.h"
#include "components/t_missing.h"
#include "document/torvelle.h"
#include "engine/global_lock.h"
#include "fileformat/message_list.h"
#include "model/control_description.h"
#include "model/dataflow.h"
#include "model/texture_kind.h"
#include "tools/quintrel/canonical_text.h"
#include "tools/quintrel/tool_commands.h"
#include "tools/quintrel/whole_file_write.h"

namespace tool {
namespace {

// The built-in shader, as files name it.
constexpr const char* kShaderClass = "Shader";
constexpr const char* kShaderComponent = "Torvelle_Shader";
// What a colour, percent or bump texture starts from when no component is
// named: the fractal noise that quintrel ships.
constexpr const char* kDefaultClass = "Noise";
constexpr const char* kDefaultComponent = "fBm";
// The shader input a component feeds.
constexpr const char* kShaderInput = "Surface_Color";

// Ties the word given on the command line to the node type that is asked of the registry.
struct Kind {
    const char* word;
    int32_t type;
};
// The first entry is the one RunNew starts from, so the order matters: shaded is what remains when
// no word matches.
constexpr Kind kKinds[] = {
    {"shaded", KVE_SHADED}, {"color", KVE_COLOR}, {"percent", KVE_PERCENT}, {"bump", KVE_BUMP}};

struct ComponentName {
    std::string className;  // as files write it
    std::string component;
};

// The installed component of that name (the built-in shader and the
// placeholders of missing components are none), or the reason it is none.
bool FindComponent(const ComponentRegistry& registry, const std::string& wanted,
                   ComponentName* found, std::string* reason) {
    const size_t slash = wanted.find('/');
    // Both sides of the slash must be there. "Noise/fBm" has its slash at 5 and splits into
    // "Noise" and "fBm"; "/fBm" fails on slash 0, and "Noise/" because 5 + 1 is its length. A
    // second slash would belong to the component's name.
    if (slash == std::string::npos || slash == 0 || slash + 1 == wanted.size()) {
        *reason = "--component takes CLASS/NAME (as `quintrel components` lists them), not \"" +
                  wanted + "\"";
        return false;
    }
    const std::string className = wanted.substr(0, slash);
    const std::string component = wanted.substr(slash + 1);
    std::vector<std::string> classes;
    std::vector<std::string> components;
    bool classKnown = false;
    for (const ComponentClass& cls : registry.Classes()) {
        const std::string name = check::FileClassName(cls.name);
        // A class counts as known once it has an entry that is neither a placeholder nor the
        // shader's. A class made up of placeholders is thus reported as not installed, and is not
        // suggested either.
        bool offered = false;
        for (const ComponentEntry& entry : cls.components) {
            if (entry.library == kMissingLibrary || name == kShaderClass) {
                continue;
            }
            offered = true;
            if (name == className) {
                components.push_back(entry.name);
            }
        }
        if (offered) {
            classes.push_back(name);
            classKnown = classKnown || name == className;
        }
    }
    if (!classKnown) {
        *reason = "no installed component has the class " + className +
                  check::DidYouMean(className, classes) +
                  (classes.empty() ? "; none is installed (quintrel components says where "
                                     "they are looked for)"
                                   : "");
        return false;
    }
    // From here components holds at least one name, because classKnown needs an offered entry of
    // this class. The list in the message below is therefore not empty.
    for (const std::string& name : components) {
        if (name == component) {
            *found = {className, component};
            return true;
        }
    }
    std::string list;
    for (const std::string& name : components) {
        list += (list.empty() ? "" : ", ") + name;
    }
    *reason = "the class " + className + " has no component " + component +
              check::DidYouMean(component, components) + "; it has " + list;
    return false;
}

// Makes an installed or built-in node of the kind at the layout place and
// enters it into the document.
ZephNode* AddNode(Torvelle& document, const ComponentName& name, int32_t type, int32_t column,
                  int32_t id) {
    ComponentRegistry* registry = ComponentRegistry::Shared();
    std::unique_ptr<ZephNode> node;
    if (registry == nullptr ||
        registry->CreateNodeByName(name.className.c_str(), name.component.c_str(), type, 1, node) !=
            0 ||
        node == nullptr || dynamic_cast<T_Missing*>(node.get()) != nullptr) {
        return nullptr;
    }
    node->SetLayoutColumn(column);
    node->SetLayoutRow(0);
    // Taken before the move, which leaves node empty.
    ZephNode* made = node.get();
    return document.AdoptNode(std::move(node), id, -1) ? made : nullptr;
}

// Links the shader's surface colour to the colour output of the node.
bool LinkSurface(ZephNode& shader, ZephNode& producer) {
    // The description belongs to this function and is freed when it returns.
    std::unique_ptr<ControlDescription> description(shader.DescribeControls(nullptr));
    if (description == nullptr) {
        return false;
    }
    for (const ControlDescriptionEntry& entry : description->Entries()) {
        // The test on the kind is what makes the cast below valid: the handle is treated as a
        // colour holder just for a colour entry. The first entry that passes decides the result.
        if (entry.name == kShaderInput && entry.linkable && entry.kind == kValueColor) {
            auto* holder = static_cast<DFcolor*>(entry.handle);
            return holder->Link(&producer, 0, shader.LinkContext()) == 0 && holder->IsLinked();
        }
    }
    return false;
}

// The component may be null for a shaded texture alone. A colour texture of the default component
// gets "A color texture: Noise fBm at the root."
std::string Comment(const Kind& kind, const ComponentName* component) {
    const std::string named =
        component != nullptr ? component->className + " " + component->component : "";
    if (kind.type == KVE_SHADED) {
        return component != nullptr
                   ? "A shaded texture: the root shader takes its surface colour from " + named +
                         "."
                   : "A shaded texture: the built-in shader on its own.";
    }
    return std::string("A ") + kind.word + " texture: " + named + " at the root.";
}

// The new document, every control at its default; none, with the reason,
// when a node could not be made or linked, or (*refused) when the component
// asked for cannot be the root.
std::unique_ptr<Torvelle> BuildTexture(const std::string& file, const Kind& kind,
                                       const ComponentName* component, std::string* reason,
                                       bool* refused) {
    auto document = std::make_unique<Torvelle>();
    TorvelleInfo& info = document->Info();
    // The file's name without folder and extension: "dir/rust.tx" gives the name "rust" and the
    // search text " rust". An empty stem falls back to "Unnamed" and " texture".
    const std::string stem = std::filesystem::path(file).stem().string();
    info.name = stem.empty() ? "Unnamed" : stem;
    info.comment = Comment(kind, component);
    info.search = " " + (stem.empty() ? std::string("texture") : stem);
    document->SetTriggerBank(std::make_unique<QM_TriggerBank>());

    // Held until the function returns, so making, linking and binding the nodes happen under one
    // hold of the global lock.
    GlobalLockHold hold;
    MessageList* list = MessageList::Shared();
    // Remembers where the message groups stand, so that those opened during the build can be told
    // from older ones and removed at the end.
    const uint32_t firstGroup = list != nullptr ? list->NextGroup() : 0;
    bool made = true;
    ZephNode* root = nullptr;
    if (kind.type == KVE_SHADED) {
        // The shader gets id 1 in column 0 and its feed id 2 in column 1. Without a component the
        // shader alone is enough, and made stays true.
        root = AddNode(*document, {kShaderClass, kShaderComponent}, KVE_COLOR, 0, 1);
        if (root != nullptr && component != nullptr) {
            ZephNode* feed = AddNode(*document, *component, KVE_COLOR, 1, 2);
            made = feed != nullptr && LinkSurface(*root, *feed);
        }
    } else {
        // The component is dereferenced unchecked: RunNew passes one for every kind but shaded.
        root = AddNode(*document, *component, kind.type, 0, 1);
    }
    made = made && root != nullptr;
    *reason = "cannot make the texture";
    // Adopting the node is not enough, since the document may still find no root among its nodes.
    // That is a fault in what was asked for, so refused turns the exit status into a usage error.
    if (made && document->FindRoot() == nullptr) {
        // A component that makes itself a generator or a trigger feeds other
        // nodes and is no texture of its own.
        *reason = component->className + "/" + component->component +
                  " is no texture (it feeds other nodes) and cannot stand at the root; "
                  "link it into a shaded texture";
        made = false;
        *refused = true;
    }
    // Binding waits until the nodes are all adopted and linked, and skips the document's own entry
    // in the list.
    for (const NodeEntry& entry : document->Nodes()) {
        if (made && entry.node != document.get()) {
            entry.node->BindDocument(document.get());
        }
    }
    // Runs on failure too, so messages from the build do not outlast it; the caller gets the
    // reason instead. With no message list the loop does not start.
    for (uint32_t group = firstGroup; list != nullptr && group < list->NextGroup(); ++group) {
        RemoveMessages(group, 0);
    }
    if (!made) {
        return nullptr;
    }
    return document;
}

}  // namespace

int RunNew(const NewArgs& args) {
    LoadComponents();
    const Kind* kind = &kKinds[0];
    for (const Kind& k : kKinds) {
        if (args.kind == k.word) {
            kind = &k;
        }
    }
    ComponentRegistry* registry = ComponentRegistry::Shared();
    if (registry == nullptr) {
        Complain("new", "the engine did not start");
        return kExitProblems;
    }
    ComponentName component;
    // Shaded is the one kind that can do without a component, because the built-in shader can
    // stand alone.
    const bool named = !args.component.empty() || kind->type != KVE_SHADED;
    if (named) {
        const std::string wanted = !args.component.empty()
                                       ? args.component
                                       : std::string(kDefaultClass) + "/" + kDefaultComponent;
        std::string reason;
        if (!FindComponent(*registry, wanted, &component, &reason)) {
            // The user did not name the default, so the search's own reason would puzzle them;
            // this one says which option to give.
            if (args.component.empty()) {
                reason = std::string("a ") + kind->word + " texture is a component's output: " +
                         "give --component CLASS/NAME (the default " + wanted +
                         " is not installed)";
            }
            Complain("new", reason);
            return kExitUsage;
        }
    }

    struct stat existing {};
    // lstat does not follow links, so a symbolic link that leads nowhere still counts as existing
    // and is not silently written through.
    const bool exists = lstat(args.file.c_str(), &existing) == 0;
    std::string target = args.file;
    if (exists && !args.force) {
        Complain("new", args.file + ": exists; give --force to replace it");
        return kExitProblems;
    }
    std::string reason;
    // With force, target moves on to the file behind a link, and existing is filled anew with that
    // file's status in place of the link's own. ReplaceFile takes mode, owner and link count from
    // it.
    if (exists && !RegularFile(args.file, true, &target, &existing, &reason)) {
        Complain("new", args.file + ": " + reason + "; left as it is");
        return kExitProblems;
    }

    bool refused = false;
    const std::unique_ptr<Torvelle> document =
        BuildTexture(args.file, *kind, named ? &component : nullptr, &reason, &refused);
    std::string text;
    // BuildTexture sets its general reason even when it succeeds, so there is a message as well
    // when the document cannot be turned into text.
    if (document == nullptr || !CanonicalText(*document, &text)) {
        Complain("new", reason);
        return refused ? kExitUsage : kExitProblems;
    }
    const bool written = exists ? ReplaceFile(target, existing, text, &reason)
                                : CreateWholeFile(args.file, text, &reason);
    if (!written) {
        Complain("new", args.file + ": " + reason);
        return kExitProblems;
    }
    // What was written is judged as every file is; a new file has nothing
    // to say.
    const check::TextureCheck result = check::CheckTexture(target);
    for (const check::Problem& problem : result.problems) {
        std::fprintf(stderr, "%s\n", check::ProblemLine(args.file, problem).c_str());
    }
    return result.loaded && result.problems.empty() ? kExitClean : kExitProblems;
}

}  // namespace tool
