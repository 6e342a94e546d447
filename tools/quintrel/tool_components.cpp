/*
 * Lists the installed component libraries with their classes, components and controls, as text or
 * as JSON. RunComponents has the engine load the libraries first, then ListCatalogue turns the
 * registry and the set-up messages into plain structs, and one of two printers writes those out.
 * To learn a component's controls, Describe creates a node of it, asks for its description and
 * reads the defaults from the text the node writes. Libraries that failed to load, or that offer
 * nothing, go to a separate list with a reason.
 */
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "check/closest_name.h"
#include "check/installed_components.h"
#include "check/json_text.h"
#include "check/node_names.h"
#include "check/plugin_check.h"
#include "check/texture_text.h"
#include "components/component_registry.h"
#include "components/dynamic_texture.h"
#include "fileformat/number_text.h"
#include "model/control_description.h"
#include "model/interface_description.h"
#include "model/node_table.h"
#include "platform/windows_path.h"
#include "tools/quintrel/texture_facts.h"
#include "tools/quintrel/tool_commands.h"

namespace tool {
namespace {

using check::JsonString;

// One control of a component. The range is the one ShownRange gives, and the value stays empty
// when the new node writes no line for the control.
struct ControlFact {
    std::string name;
    std::string kind;
    float minimum;
    float maximum;
    std::string value;  // the default, as a file writes it
};

// When described is false, no node could be created or the node gave no description, and controls
// is empty.
struct ComponentListing {
    std::string name;
    bool described = false;
    std::vector<ControlFact> controls;
};

// The part of a class that comes from one library. The same class can appear again under another
// library.
struct ClassListing {
    std::string name;
    std::vector<ComponentListing> components;
};

// The path is in its shown form, for output only. Comparisons with the registry use the library's
// own path.
struct LibraryListing {
    std::string path;
    std::vector<ClassListing> classes;
};

// Covers both libraries that could not be added and those that were added but offer no component.
struct FailedLibrary {
    std::string path;
    std::string reason;
};

// The control lines a new node writes: name and default value text.
std::vector<std::pair<std::string, std::string>> DefaultLines(ZephNode& node) {
    std::vector<std::pair<std::string, std::string>> lines;
    // The node is written with a table that holds nothing but itself.
    NodeTable table;
    table.Append(&node, 1, 0);
    std::ostringstream stream;
    node.Write(stream, &table);
    std::istringstream text(stream.str());
    std::string line;
    bool controls = false;
    while (std::getline(text, line)) {
        const std::string word(check::FirstWordOf(line));
        // Everything up to and including the "Common:" line is skipped, so only lines after it
        // count as controls.
        if (!controls) {
            controls = word == "Common:";
            continue;
        }
        // Lines without " : " are passed over. The cut is at the first one, so a value may itself
        // contain the separator: "Size : 2 : 3" gives "2 : 3".
        const size_t colon = line.find(" : ");
        if (colon != std::string::npos) {
            lines.emplace_back(word, line.substr(colon + 3));
        }
    }
    return lines;
}

// Both indices go into the registry's lists unchecked, so they must be in range, c for the class
// and e for the component within it.
ComponentListing Describe(ComponentRegistry& registry, int32_t c, int32_t e) {
    ComponentListing listing;
    listing.name =
        registry.Classes()[static_cast<size_t>(c)].components[static_cast<size_t>(e)].name;
    std::unique_ptr<ZephNode> node;
    // The kinds 1 to 3 are tried in turn until one gives a node. A failed try resets the pointer,
    // because a leftover node would end the loop as if it had succeeded.
    for (int32_t kind = 1; kind <= 3 && node == nullptr; ++kind) {
        if (registry.CreateNodeByIndex(c, e, kind, 1, node) != 0) {
            node.reset();
        }
    }
    // The listing is still returned with its name, so a component that cannot be created shows up
    // in the output.
    if (node == nullptr) {
        return listing;
    }
    // The description is owned here and is freed on return.
    std::unique_ptr<ControlDescription> description(node->DescribeControls(nullptr));
    if (description == nullptr) {
        return listing;
    }
    listing.described = true;
    const auto defaults = DefaultLines(*node);
    for (const ControlDescriptionEntry& entry : description->Entries()) {
        // Transform controls are left out of the listing.
        if (entry.kind == kValueTransform) {
            continue;
        }
        ControlFact fact{entry.name, ValueKindWord(entry.kind), 0.0f, 0.0f, ""};
        ShownRange(entry, &fact.minimum, &fact.maximum);
        // Defaults are matched by name. The loop runs to the end, so the last line of that name
        // wins.
        for (const auto& [name, value] : defaults) {
            if (name == entry.name) {
                fact.value = value;
            }
        }
        listing.controls.push_back(fact);
    }
    return listing;
}

std::string Number(float value) {
    return NumberText(value);
}

// An "ADD FAILED - " message's rest: the library's path, and the engine's
// own reason when it gave one after the file name (a version refusal);
// otherwise the reason is found by loading the file here.
FailedLibrary FailedFromMessage(const std::string& rest) {
    // Only the search uses the lower-case copy. It is as long as the original, so positions found
    // in it hold for rest, whose case is kept for output.
    std::string lower = rest;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The extension is matched in either case. With "C:\X.DLL: too old" the path keeps four
    // characters past the match start, "C:\X.DLL", and the reason starts after six, "too old".
    const size_t end = lower.find(".dll: ");
    if (end != std::string::npos) {
        return {platform::ShownPath(rest.substr(0, end + 4)), rest.substr(end + 6)};
    }
    return {platform::ShownPath(rest), check::WhyNotAdded(rest)};
}

// The reason an added library offers nothing: the engine's note naming it,
// else the plain fact.
std::string WhyOffersNothing(const std::vector<check::EngineMessage>& messages,
                             const std::string& path) {
    std::string reason = "added, but it offers no component";
    const std::string suffix = " - " + path;
    for (const check::EngineMessage& message : messages) {
        // Only messages of severity 1 that end in " - " and this path count, and they must be
        // longer than that ending, so the reason is never empty. If several match, the last one is
        // used.
        if (message.severity == 1 && message.text.size() > suffix.size() &&
            message.text.compare(message.text.size() - suffix.size(), suffix.size(), suffix) == 0) {
            reason = message.text.substr(0, message.text.size() - suffix.size());
        }
    }
    return reason;
}

// Looks at the whole registry without the class filter, so a library whose components are merely
// filtered out is not taken for one that offers nothing.
bool OffersAny(const ComponentRegistry& registry, const std::string& path) {
    for (const ComponentClass& cls : registry.Classes()) {
        for (const ComponentEntry& entry : cls.components) {
            if (entry.library == path) {
                return true;
            }
        }
    }
    return false;
}

// What the registry holds, with the class filter applied.
struct Catalogue {
    std::vector<LibraryListing> libraries;
    std::vector<FailedLibrary> failed;
    // Every class name met, for suggesting a close one when the filter matches nothing. Names
    // repeat, once for each library walked.
    std::vector<std::string> classNames;
    // True when no filter was given or some component has the class asked for.
    bool classFound = false;
};

// The classes of one library, each with the components it has from it.
LibraryListing ListLibrary(ComponentRegistry& registry, const std::string& path,
                           const std::string& classFilter, Catalogue* catalogue) {
    LibraryListing listing{platform::ShownPath(path), {}};
    const auto& classes = registry.Classes();
    for (size_t c = 0; c < classes.size(); ++c) {
        const std::string className = check::FileClassName(classes[c].name);
        // Recorded before the filter is applied, because suggestions are needed just when nothing
        // passes it.
        catalogue->classNames.push_back(className);
        ClassListing classListing{className, {}};
        for (size_t e = 0; e < classes[c].components.size(); ++e) {
            // The library is compared by its registry path, and the class by the name a file would
            // write, which is the form the user types.
            if (classes[c].components[e].library != path ||
                (!classFilter.empty() && className != classFilter)) {
                continue;
            }
            catalogue->classFound = true;
            classListing.components.push_back(
                Describe(registry, static_cast<int32_t>(c), static_cast<int32_t>(e)));
        }
        // Classes to which this library adds nothing, or that the filter excludes, are dropped.
        if (!classListing.components.empty()) {
            listing.classes.push_back(classListing);
        }
    }
    return listing;
}

Catalogue ListCatalogue(ComponentRegistry& registry, const check::ComponentSetUp& setUp,
                        const std::string& classFilter) {
    Catalogue catalogue;
    // Without a filter there is nothing to miss, so an empty registry gives an empty listing and
    // not an error.
    catalogue.classFound = classFilter.empty();
    for (const check::EngineMessage& message : setUp.messages) {
        const std::string added = "ADD FAILED - ";
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        if (message.text.rfind(added, 0) == 0) {
            catalogue.failed.push_back(FailedFromMessage(message.text.substr(added.size())));
        }
    }
    for (const auto& library : registry.Libraries()) {
        LibraryListing listing = ListLibrary(registry, library->Path(), classFilter, &catalogue);
        // A library with components, but none in the filtered class, goes into neither list.
        // Failed libraries are reported whatever the filter is.
        if (!OffersAny(registry, library->Path())) {
            catalogue.failed.push_back({platform::ShownPath(library->Path()),
                                        WhyOffersNothing(setUp.messages, library->Path())});
        } else if (!listing.classes.empty()) {
            catalogue.libraries.push_back(listing);
        }
    }
    return catalogue;
}

// The indentation is fixed to fit the depth at which JsonCatalogue places a component.
std::string JsonComponent(const ComponentListing& comp) {
    std::string out = "        {\"name\": " + JsonString(comp.name) +
                      ", \"described\": " + (comp.described ? "true" : "false") +
                      ", \"controls\": [";
    for (size_t i = 0; i < comp.controls.size(); ++i) {
        const ControlFact& f = comp.controls[i];
        // The separator goes before each entry, a plain line feed for the first and a comma for
        // the rest, so no comma trails.
        out += std::string(i == 0 ? "\n" : ",\n") + "          {\"name\": " + JsonString(f.name) +
               ", \"kind\": " + JsonString(f.kind) +
               ", \"minimum\": " + check::JsonNumber(f.minimum) +
               ", \"maximum\": " + check::JsonNumber(f.maximum) +
               ", \"default\": " + JsonString(f.value) + "}";
    }
    // An empty list closes on the same line, as "[]".
    out += comp.controls.empty() ? "]}" : "\n        ]}";
    return out;
}

// Builds the whole object as one string, nesting libraries, classes and components. Both
// "libraries" and "failed" are present even when empty, so a reader can count on the keys.
std::string JsonCatalogue(const Catalogue& catalogue) {
    const std::vector<LibraryListing>& libraries = catalogue.libraries;
    std::string out = "{\n  \"libraries\": [";
    for (size_t l = 0; l < libraries.size(); ++l) {
        out += std::string(l == 0 ? "\n" : ",\n") +
               "    {\"path\": " + JsonString(libraries[l].path) + ", \"classes\": [";
        for (size_t c = 0; c < libraries[l].classes.size(); ++c) {
            const ClassListing& cls = libraries[l].classes[c];
            out += std::string(c == 0 ? "\n" : ",\n") + "      {\"name\": " + JsonString(cls.name) +
                   ", \"components\": [";
            for (size_t k = 0; k < cls.components.size(); ++k) {
                out += std::string(k == 0 ? "\n" : ",\n") + JsonComponent(cls.components[k]);
            }
            out += cls.components.empty() ? "]}" : "\n      ]}";
        }
        out += libraries[l].classes.empty() ? "]}" : "\n    ]}";
    }
    out += libraries.empty() ? "],\n" : "\n  ],\n";
    out += "  \"failed\": [";
    const std::vector<FailedLibrary>& failed = catalogue.failed;
    for (size_t i = 0; i < failed.size(); ++i) {
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"path\": " + JsonString(failed[i].path) +
               ", \"reason\": " + JsonString(failed[i].reason) + "}";
    }
    out += failed.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

void PrintCatalogue(const Catalogue& catalogue) {
    for (const LibraryListing& library : catalogue.libraries) {
        std::printf("library %s\n", library.path.c_str());
        for (const ClassListing& cls : library.classes) {
            std::printf("  class %s\n", cls.name.c_str());
            for (const ComponentListing& comp : cls.components) {
                std::printf("    component %s%s\n", comp.name.c_str(),
                            comp.described ? "" : " (cannot be created)");
                for (const ControlFact& f : comp.controls) {
                    // The widths are minimums: a name over 20 characters is printed whole and
                    // pushes the rest of its line to the right.
                    std::printf("      %-20s %-8s %s to %s, default %s\n", f.name.c_str(),
                                f.kind.c_str(), Number(f.minimum).c_str(),
                                Number(f.maximum).c_str(), f.value.c_str());
                }
            }
        }
    }
    // The heading appears only when there is a failure to list.
    if (!catalogue.failed.empty()) {
        std::printf("failed libraries:\n");
        for (const FailedLibrary& library : catalogue.failed) {
            std::printf("  %s: %s\n", library.path.c_str(), library.reason.c_str());
        }
    }
}

}  // namespace

// Gives 1 when the engine did not start or the class is unknown. Failed libraries are part of the
// listing and do not change the status.
int RunComponents(const ComponentsArgs& args) {
    // This must come before the registry is fetched, since it starts the engine and loads the
    // libraries. Its messages are kept because they hold the reasons for failures.
    const check::ComponentSetUp setUp = LoadComponents();
    ComponentRegistry* registry = ComponentRegistry::Shared();
    if (registry == nullptr) {
        Complain("components", "the engine did not start");
        return kExitProblems;
    }
    const Catalogue catalogue = ListCatalogue(*registry, setUp, args.className);
    if (!catalogue.classFound) {
        Complain("components", "no installed component has the class " + args.className +
                                   check::DidYouMean(args.className, catalogue.classNames));
        return kExitProblems;
    }
    if (args.json) {
        std::fputs(JsonCatalogue(catalogue).c_str(), stdout);
    } else {
        PrintCatalogue(catalogue);
    }
    return kExitClean;
}

}  // namespace tool
