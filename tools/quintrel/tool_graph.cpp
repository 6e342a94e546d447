/*
 * Draws a texture's nodes and links as a Graphviz graph. RunGraph reads the file twice, as a
 * loaded document and as lines of text: the document gives the nodes with their classes, types and
 * root, the text gives the links as written. Dot joins the two by the line number in a node's
 * entry and returns DOT source. That goes to standard output, to a .dot file, or through a
 * temporary file to the dot program for .svg and .png.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "check/texture_text.h"
#include "components/component_registry.h"
#include "document/torvelle.h"
#include "fileformat/number_text.h"
#include "model/texture_kind.h"
#include "tools/quintrel/texture_facts.h"
#include "tools/quintrel/tool_commands.h"

extern char** environ;

namespace tool {
namespace {

// Quotes and backslashes are escaped so that they cannot end the DOT string early. A line break
// becomes a backslash and an n, which DOT draws as a new line within the label.
std::string DotString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

struct Link {
    std::string control;
    // 0 means that the producer is the document itself, through one of its interfaces; Dot looks
    // at the name in that case alone.
    int32_t id;
    std::string name;  // the producer's interface
};

// The links of a node entry as the file gives them: "NAME : Link_To ID | INTERFACE".
std::vector<Link> LinksOf(const check::TextureText& text, const check::NodeText& node) {
    std::vector<Link> links;
    // Runs over the lines strictly between the node's opening and closing lines. "Base : Link_To 3
    // | Out" gives control "Base", id 3 and name "Out"; a line without a colon, or with another
    // word after it, is no link.
    for (int64_t n = node.nodeLine + 1; n < node.closeLine; ++n) {
        const std::string_view line = text.Line(n);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos ||
            check::FirstWordOf(line.substr(colon + 1)) != "Link_To") {
            continue;
        }
        int id = 0;
        char name[2048] = "";
        // The id is the one value required. A link without an interface part still counts, with an
        // empty name.
        if (ScanText(line.data(), "%*s : %*s %d | %2047[ -\xfe]", &id, name) < 1) {
            continue;
        }
        std::string interface = name;
        // The scanned set includes the space, so trailing blanks land in the name. Left there,
        // they would keep it from matching a tweak's name or a label already in extras.
        while (!interface.empty() && (interface.back() == '\r' || interface.back() == ' ')) {
            interface.pop_back();
        }
        links.push_back({std::string(check::FirstWordOf(line)), id, interface});
    }
    return links;
}

std::string Dot(Torvelle& document, const check::TextureText& text) {
    const ComponentRegistry* registry = ComponentRegistry::Existing();
    std::string out = "digraph " + DotString(document.Info().name.value_or("Unnamed")) + " {\n";
    out += "  rankdir=RL;\n  node [shape=box, fontname=\"Helvetica\"];\n";
    out += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    std::map<std::string, std::string> extras;  // document interfaces drawn, by DOT id
    std::string edges;
    for (const NodeEntry& entry : document.Nodes()) {
        // The document appears in its own node list, but it is the graph, not a box in it.
        if (entry.node == &document) {
            continue;
        }
        std::string className =
            registry != nullptr ? registry->ClassName(entry.node->ClassIndex()).value_or("?") : "?";
        if (!className.empty() && className.back() == ' ') {
            className.pop_back();
        }
        const std::string component =
            registry != nullptr
                ? registry->ComponentName(entry.node->ClassIndex(), entry.node->ComponentIndex())
                      .value_or("?")
                : "?";
        const std::string id = "n" + std::to_string(entry.id);
        const bool root = entry.node == document.FindRoot();
        out += "  " + id + " [label=" +
               DotString(className + " " + component + "\n" + TextureKindWord(entry.node->Type()) +
                         ", id " + std::to_string(entry.id) + (root ? ", root" : "")) +
               (root ? ", penwidth=2" : "") + "];\n";
        // A node without text at its line keeps its box; just its incoming links are unknown.
        const check::NodeText* node = text.NodeAt(entry.line);
        if (node == nullptr) {
            continue;
        }
        for (const Link& link : LinksOf(text, *node)) {
            std::string from;
            if (link.id != 0) {
                // Graphviz would invent a box for an id that was never declared, so a link to an
                // absent node is left out.
                if (document.Nodes().FindById(link.id) == nullptr) {
                    continue;
                }
                from = "n" + std::to_string(link.id);
            } else {
                const bool tweak = document.Tweaker().FindByName(link.name.c_str()) != nullptr;
                const bool trigger = link.name.rfind("Trigger_", 0) == 0;
                // The number is the count of interfaces drawn so far, which keeps the ids
                // distinct: a tweak met first becomes tweak_0, a trigger after it trigger_1.
                from = (tweak     ? "tweak_"
                        : trigger ? "trigger_"
                                  : "value_") +
                       std::to_string(extras.size());
                // An interface drawn before is found by its label and its id taken over, so
                // several links to one tweak share a single ellipse.
                for (const auto& [key, label] : extras) {
                    if (label == link.name) {
                        from = key;
                    }
                }
                if (extras.find(from) == extras.end()) {
                    extras[from] = link.name;
                    const char* shape = tweak ? "ellipse" : trigger ? "diamond" : "note";
                    const std::string what = tweak ? "tweak " : trigger ? "" : "document ";
                    out += "  " + from + " [shape=" + shape +
                           ", label=" + DotString(what + link.name) + "];\n";
                }
            }
            edges += "  " + from + " -> " + id + " [label=" + DotString(link.control) + "];\n";
        }
    }
    // Edges come after the node statements, so both ends are declared with their labels by then.
    return out + edges + "}\n";
}

// Runs Graphviz's dot on the DOT file; false with a reason.
bool RunDot(const std::string& format, const std::string& input, const std::string& output,
            std::string* error) {
    const std::string flag = "-T" + format;
    std::vector<std::string> words = {"dot", flag, "-o", output, input};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change or go away until the spawn
    // has returned. The closing null marks the end of the list.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns the error number itself and need not set errno, hence the tests on
    // spawned.
    const int spawned = posix_spawnp(&child, "dot", nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        *error = spawned == ENOENT ? "Graphviz's dot program is not installed (Debian package "
                                     "graphviz); write a .dot file instead"
                                   : std::string("cannot run dot: ") + std::strerror(spawned);
        return false;
    }
    int status = 0;
    // Some systems report a failed exec not from the spawn but as exit status 127 of the child, so
    // a missing dot program has to be recognised here as well.
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                     ? "Graphviz's dot program is not installed (Debian package graphviz); "
                       "write a .dot file instead"
                     : "dot failed to draw " + output;
        return false;
    }
    return true;
}

}  // namespace

int RunGraph(const GraphArgs& args) {
    const std::string extension = std::filesystem::path(args.output).extension().string();
    // Tested before anything is loaded, so a wrong ending costs no work and counts as a usage
    // error.
    if (!args.output.empty() && extension != ".dot" && extension != ".svg" && extension != ".png") {
        Complain("graph", "-o " + args.output + ": the name must end in .dot, .svg or .png");
        return kExitUsage;
    }
    LoadComponents();
    check::LoadedTexture texture = check::LoadTexture(args.file);
    const std::optional<check::TextureText> text = check::TextureText::Read(args.file);
    if (!texture.loaded || texture.document == nullptr || !text.has_value()) {
        return NotLoaded("graph", args.file, texture);
    }
    const std::string dot = Dot(*texture.document, *text);
    if (args.output.empty()) {
        std::fputs(dot.c_str(), stdout);
        return kExitClean;
    }
    // For "a.svg" the source goes to "a.svg.dot.tmp", beside the picture; for "a.dot" it is the
    // output itself.
    const std::string dotFile = extension == ".dot" ? args.output : args.output + ".dot.tmp";
    {
        // The inner block closes the stream before dot opens the file.
        std::ofstream stream(dotFile, std::ios::binary);
        stream << dot;
        if (!stream.flush()) {
            Complain("graph", "cannot write " + dotFile);
            return kExitProblems;
        }
    }
    if (extension == ".dot") {
        return kExitClean;
    }
    std::string error;
    const bool drawn = RunDot(extension.substr(1), dotFile, args.output, &error);
    // Removed before the result is looked at, so the temporary file goes whether or not dot
    // succeeded.
    std::filesystem::remove(dotFile);
    if (!drawn) {
        Complain("graph", error);
        return kExitProblems;
    }
    return kExitClean;
}

}  // namespace tool
