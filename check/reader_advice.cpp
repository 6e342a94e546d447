/*
 * Rewrites the records a texture reader left behind, using the text of the file and the partly
 * built document to say what should be written instead. The passes run one after another over one
 * shared list of problems, and each picks out its records by the wording of the message, so these
 * literals must match the reader's messages exactly. The shader pass removes records and puts
 * others in their place; the other passes edit a record where it stands, changing its message and
 * sometimes its line. A record whose cause cannot be worked out is left as it came.
 */
#include "check/reader_advice.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "check/closest_name.h"
#include "check/graph_checks.h"
#include "check/node_names.h"
#include "document/link_loops.h"
#include "document/torvelle.h"
#include "fileformat/number_text.h"
#include "model/control_description.h"
#include "model/interface_description.h"
#include "model/node_schema.h"

namespace check {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    // A text shorter than the prefix compares unequal, so no length test is needed first.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The separator goes in only once the text holds something, so {"a", "b"} with ", " gives "a, b"
// and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& words, const char* between) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : between) + word;
    }
    return text;
}

// The text's range of the entry: its node line and the last line it holds
// (the file's last when it is not closed).
struct EntryLines {
    // Null marks an empty result, whose two line numbers are then 0 and mean nothing.
    const NodeEntry* entry = nullptr;
    int64_t nodeLine = 0;
    int64_t last = 0;
};

// An entry with no node text at its recorded line gives an empty result, which callers must test
// for through its entry pointer.
EntryLines LinesOf(const TextureText& text, const NodeEntry& entry) {
    const NodeText* node = text.NodeAt(entry.line);
    if (node == nullptr) {
        return {};
    }
    // A closeLine of 0 means the block was never closed, so its range runs to the end of the file.
    return {&entry, node->nodeLine,
            node->closeLine != 0 ? node->closeLine : static_cast<int64_t>(text.LineCount())};
}

// The entry whose lines hold line, or none.
EntryLines EntryHolding(Torvelle& document, const TextureText& text, int64_t line) {
    for (const NodeEntry& entry : document.Nodes()) {
        const EntryLines lines = LinesOf(text, entry);
        // The node line itself does not count as inside, so a problem reported on it finds no
        // entry here. The document is in its own table and is passed over.
        if (entry.node != &document && lines.entry != nullptr && lines.nodeLine < line &&
            line <= lines.last) {
            return lines;
        }
    }
    return {};
}

// The keywords of a node's schema in the order its block holds them; none
// for a node without a schema.
std::vector<std::string> ControlKeywords(const ZephNode& node) {
    std::vector<std::string> keywords;
    if (const NodeSchema* schema = node.Schema()) {
        for (const ControlSpec& control : schema->controls) {
            keywords.emplace_back(control.name);
        }
    }
    return keywords;
}

// The built-in shader reads one control a line in a fixed order, so one
// line missing makes every later line the wrong one: the reader records an
// "Expecting:" for each. Compared with the order, the lines tell which
// control is missing, misspelt or out of place.
struct ControlLine {
    int64_t line;
    // The first word as it stands in the file, so a line written without a blank before its colon
    // keeps the colon here, as in "Gain:".
    std::string word;
    std::string value;  // after the colon
};

// Works in three steps: lines whose word is no control, then controls that no line supplies, and
// only if both find nothing, the first line out of order. An empty result means the lines do not
// explain the reader's records.
std::vector<Problem> ShaderAdvice(const std::vector<std::string>& order,
                                  const std::vector<ControlLine>& lines, int64_t closeLine) {
    const std::string orderText =
        "; the shader's " + std::to_string(order.size()) +
        " controls stand one a line in this order: " + Joined(order, ", ");
    const auto known = [&](const std::string& word) {
        return std::find(order.begin(), order.end(), word) != order.end();
    };
    std::vector<Problem> advice;
    // Controls that a faulty line was evidently meant to be. They are left out of the missing list
    // below, so one slip does not give two errors.
    std::vector<std::string> explained;
    for (const ControlLine& line : lines) {
        if (known(line.word)) {
            continue;
        }
        // A lone ":" is not stripped, as that would leave an empty name; it falls through to the
        // general message.
        const std::string bare = line.word.size() > 1 && line.word.back() == ':'
                                     ? line.word.substr(0, line.word.size() - 1)
                                     : std::string();
        if (known(bare)) {
            explained.push_back(bare);
            advice.push_back({line.line, Severity::kError,
                              "\"" + line.word +
                                  "\" is not a control of the shader: a blank "
                                  "goes before the colon (\"" +
                                  bare + " : " + line.value + "\")"});
            continue;
        }
        // Without a near name nothing is marked as explained, so the control this line may have
        // stood for is also reported as missing.
        const std::string near = ClosestName(line.word, order);
        if (!near.empty()) {
            explained.push_back(near);
        }
        advice.push_back({line.line, Severity::kError,
                          "\"" + line.word + "\" is not a control of the shader" +
                              DidYouMean(line.word, order) + orderText});
    }
    const auto present = [&](const std::string& name) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const ControlLine& line) { return line.word == name; });
    };
    for (size_t i = 0; i < order.size(); ++i) {
        if (present(order[i]) ||
            std::find(explained.begin(), explained.end(), order[i]) != explained.end()) {
            continue;
        }
        // It belongs before the next control of the order that the file has.
        int64_t at = closeLine;
        // The brace doubles as the sign that no later control was found yet, and it ends the
        // search below once replaced. With the order A, B, C, D and lines for A and D only, B and
        // C are both reported as missing before "D", at D's line; a missing D would be put at the
        // closing line.
        std::string before = "}";
        for (size_t j = i + 1; j < order.size() && before == "}"; ++j) {
            for (const ControlLine& line : lines) {
                if (line.word == order[j]) {
                    at = line.line;
                    before = line.word;
                    break;
                }
            }
        }
        advice.push_back(
            {at, Severity::kError, order[i] + " is missing before \"" + before + "\"" + orderText});
    }
    // Here each line names a control and each control has a line, so what is left is a wrong order
    // or a repeated line. Only the first mismatch is told, since one moved line shifts those after
    // it: for the order A, B, C and the lines A, C, B the error is that "C" stands where B
    // belongs. An extra line after a complete, ordered set gives no advice.
    if (advice.empty()) {
        for (size_t i = 0; i < lines.size() && i < order.size(); ++i) {
            if (lines[i].word != order[i]) {
                advice.push_back({lines[i].line, Severity::kError,
                                  "\"" + lines[i].word + "\" stands where " + order[i] +
                                      " belongs" + orderText});
                break;
            }
        }
    }
    return advice;
}

// For each shader, finds its control block in the text, checks that the reader complained inside
// it, and swaps those complaints for the advice. The range of lines ties records to their own
// shader, so several shaders in one file do not mix.
void AdviseShaderControls(Torvelle& document, const TextureText& text, Problems* problems) {
    for (const NodeEntry& entry : document.Nodes()) {
        // Only a node whose schema fixes its lines' order reads them so.
        if (entry.node == &document || entry.node->Schema() == nullptr) {
            continue;
        }
        const EntryLines range = LinesOf(text, entry);
        if (range.entry == nullptr) {
            continue;
        }
        int64_t block = 0;
        // Stops at the first "Color:" line of the entry. If there is none, block stays 0 and the
        // test below matches no record, so the entry is left alone.
        for (int64_t n = range.nodeLine + 1; n < range.last && block == 0; ++n) {
            block = FirstWordOf(text.Line(n)) == "Color:" ? n : 0;
        }
        // The records of its control lines; the shader reads one line past
        // them, the "}" it expects.
        const auto cascade = [&](const Problem& problem) {
            return block != 0 && problem.line > block && problem.line <= range.last + 1 &&
                   StartsWith(problem.message, "Expecting: \"");
        };
        // The text is compared only when the reader objected to this block; controls it accepted
        // draw no advice.
        if (std::none_of(problems->begin(), problems->end(), cascade)) {
            continue;
        }
        const std::vector<std::string> order = ControlKeywords(*entry.node);
        if (order.empty()) {
            continue;
        }
        std::vector<ControlLine> lines;
        // The closing brace ends the list, and blank lines are skipped, so positions in the list
        // count only lines that hold a word.
        for (int64_t n = block + 1; n <= range.last; ++n) {
            const std::string_view line = text.Line(n);
            const std::string word(FirstWordOf(line));
            if (word == "}") {
                break;
            }
            if (!word.empty()) {
                const size_t colon = line.find(':');
                std::string value(colon == std::string_view::npos ? std::string_view()
                                                                  : line.substr(colon + 1));
                // When the value is all blanks, find_first_not_of gives npos and the whole string
                // goes; the next call then yields npos + 1, which is 0, and erasing from 0 in an
                // empty string is harmless.
                value.erase(0, value.find_first_not_of(" \t"));
                value.erase(value.find_last_not_of(" \t\r") + 1);
                lines.push_back({n, word, value});
            }
        }
        const std::vector<Problem> advice = ShaderAdvice(order, lines, range.last);
        // With nothing to put in their place, the reader's records must stay, or the failure would
        // go unreported.
        if (advice.empty()) {
            continue;
        }
        // The new messages do not begin with "Expecting:", so handling a later shader does not
        // remove them again.
        problems->erase(std::remove_if(problems->begin(), problems->end(), cascade),
                        problems->end());
        problems->insert(problems->end(), advice.begin(), advice.end());
    }
}

// Null stands for a kind that has no word here; the caller then keeps the reader's message.
const char* KindName(int32_t valueKind) {
    switch (valueKind) {
        case kValueColor:
            return "Color";
        case kValuePercent:
            return "Percent";
        case kValueBump:
            return "Bump";
        case kValueFloat:
            return "number";
        case kValueInteger:
            return "whole number";
        default:
            return nullptr;
    }
}

// "NAME, cannot create 'WORD' link to specified link target": the node the
// line links to does not give what the control takes.
void AdviseLinkKinds(Torvelle& document, const TextureText& text, Problems* problems) {
    // The message is taken apart around these two pieces: the text before the head is the
    // control's name, and the text between them is the kind the link asked for.
    const std::string head = ", cannot create '";
    const std::string tail = "' link to specified link target";
    for (Problem& problem : *problems) {
        const size_t mark = problem.message.find(head);
        if (mark == std::string::npos || problem.message.size() < tail.size() ||
            problem.message.compare(problem.message.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        const size_t wordStart = mark + head.size();
        const size_t wordEnd = problem.message.size() - tail.size();
        // The head ends and the tail begins with a quote, so a message with a single quote there
        // matches both and leaves wordStart one past wordEnd. The subtraction below would then
        // wrap round.
        if (wordStart > wordEnd) {
            continue;
        }
        const std::string name = problem.message.substr(0, mark);
        const std::string word = problem.message.substr(wordStart, wordEnd - wordStart);
        const EntryLines consumer = EntryHolding(document, text, problem.line);
        int id = 0;
        if (consumer.entry == nullptr ||
            ScanText(text.Line(problem.line).data(), "%*s : %*s %d", &id) != 1) {
            continue;
        }
        const NodeEntry* producer = document.Nodes().FindById(id);
        if (producer == nullptr || producer->node == &document) {
            continue;  // a tweak or a built-in value of the document
        }
        std::unique_ptr<ControlDescription> description(
            consumer.entry->node->DescribeControls(nullptr));
        const char* takes = nullptr;
        if (description != nullptr) {
            for (const ControlDescriptionEntry& control : description->Entries()) {
                // Entries with another name keep the value found so far. It stays null when no
                // entry matches, and the record is then skipped.
                takes = control.name == name ? KindName(control.kind) : takes;
            }
        }
        const EntryLines produced = LinesOf(text, *producer);
        const std::string_view nodeLine = text.Line(produced.nodeLine);
        // The kind a node gives is the last word of its node line, so trailing blanks and a
        // carriage return are passed over first. A line of one word has no blank before it and
        // yields npos, which skips the record.
        const size_t end = nodeLine.find_last_not_of(" \t\r");
        const size_t start =
            end == std::string_view::npos ? end : nodeLine.find_last_of(" \t", end);
        if (takes == nullptr || produced.entry == nullptr || start == std::string_view::npos) {
            continue;
        }
        const std::string gives(nodeLine.substr(start + 1, end - start));
        const std::string label = NodeLabel(*producer->node, document.Nodes());
        // The two nodes fit and only the word in the link is wrong, for instance a link asking for
        // Percent between a Color control and a Color node. Otherwise the nodes themselves do not
        // fit, and changing the word would not help.
        if (gives == takes) {
            problem.message = name + " takes a " + takes + " and " + label +
                              " gives one, but the link asks it for " + word + ": write Link_To " +
                              std::to_string(id) + " | " + gives;
        } else {
            problem.message = name + " takes a " + takes + "; " + label + " gives a " + gives +
                              ": link a " + takes + " node, or give a value";
        }
    }
}

// The cycle through the loop's entry, as positions in the table, found by
// a search that keeps its own queue.
std::vector<size_t> CycleThrough(Torvelle& document, size_t start) {
    const size_t size = document.Nodes().Size();
    // For each position, the one it was first reached from; size, which is no valid position,
    // means not reached yet. This keeps a position from being queued twice, so the search ends
    // even when the graph holds other loops.
    std::vector<size_t> from(size, size);
    std::vector<size_t> queue{start};
    for (size_t next = 0; next < queue.size(); ++next) {
        const size_t at = queue[next];
        for (const size_t input : InputEntries(document, document.Nodes()[at].node)) {
            if (input == start) {
                // Walking back from the last node gives the cycle in reverse. If 3 links to 5, 5
                // to 7 and 7 to 3, this collects 3, 7, 5, and reversing all but the first gives 3,
                // 5, 7. A node that links to itself gives just its own position.
                std::vector<size_t> cycle{start};
                for (size_t back = at; back != start; back = from[back]) {
                    cycle.push_back(back);
                }
                std::reverse(cycle.begin() + 1, cycle.end());
                return cycle;
            }
            if (from[input] == size) {
                from[input] = at;
                queue.push_back(input);
            }
        }
    }
    return {};
}

void AdviseLoop(Torvelle& document, Problems* problems) {
    const std::string loop = "Unable to create Torvelle : the links of its nodes form a loop";
    for (Problem& problem : *problems) {
        if (!StartsWith(problem.message, loop)) {
            continue;
        }
        const LinkWalk walk = WalkLinks(document.Nodes(), &document);
        // The walk covers the whole document, so finding no loop for one record means none for the
        // others, and the pass can stop.
        if (walk.loopEntry < 0) {
            return;
        }
        const std::vector<size_t> cycle =
            CycleThrough(document, static_cast<size_t>(walk.loopEntry));
        if (cycle.empty()) {
            return;
        }
        std::vector<std::string> labels;
        for (const size_t at : cycle) {
            labels.push_back(NodeLabel(*document.Nodes()[at].node, document.Nodes()));
        }
        // Repeating the first label closes the cycle in the message: "A -> B -> A".
        labels.push_back(labels.front());
        problem.message += "; the cycle, each node linking to the next: " + Joined(labels, " -> ") +
                           "; one of these links must go";
    }
}

// The record is matched whole, so one that already carries added text is not extended again. Nodes
// found at column 0, row 0 are named in the message, since one standing there without being a
// texture is a different mistake from an empty place.
void AdviseRoot(Torvelle& document, Problems* problems) {
    const std::string noRoot = "Unable to create Torvelle : no root or root is not a texture";
    for (Problem& problem : *problems) {
        if (problem.message != noRoot) {
            continue;
        }
        std::vector<std::string> there;
        for (const NodeEntry& entry : document.Nodes()) {
            if (entry.node != &document && entry.node->LayoutColumn() == 0 &&
                entry.node->LayoutRow() == 0) {
                there.push_back(NodeLabel(*entry.node, document.Nodes()));
            }
        }
        problem.message +=
            "; the root is a texture or shader node whose \"ZephData:\" line begins 0, 0 "
            "(column 0, row 0 of the layout), and " +
            (there.empty() ? std::string("no node's does")
                           : Joined(there, ", ") + " stands there but is no texture");
    }
}

void AdviseKindWord(Problems* problems) {
    const std::vector<std::string> kinds = {"Color", "Percent", "Bump", "Function"};
    for (Problem& problem : *problems) {
        if (!StartsWith(problem.message, "Unable to create - ")) {
            continue;
        }
        // The prefix itself contains blanks, so one is always found and the substring starts
        // inside the message or at its end.
        const std::string kind = problem.message.substr(problem.message.find_last_of(' ') + 1);
        // A record ending in a known kind word failed for some other reason, so the list of kinds
        // would mislead.
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            problem.message += "; the kind word ending a node line is one of " +
                               Joined(kinds, ", ") + DidYouMean(kind, kinds);
        }
    }
}

// Where a tree that was never closed ends: the reader reports the braces
// without a line.
void AdviseTruncation(const TextureText& text, Problems* problems) {
    const int64_t lastLine = static_cast<int64_t>(text.LineCount());
    for (Problem& problem : *problems) {
        // A block that found the end of the file where it expected a line.
        const std::string ended = "\", Found: \"\"";
        // Only records without a line are touched, so a place the reader did give is kept. For an
        // empty file lastLine is 0 and there is no line to point at.
        if (problem.line == 0 && lastLine > 0 && StartsWith(problem.message, "Expecting: \"") &&
            problem.message.size() > ended.size() &&
            problem.message.compare(problem.message.size() - ended.size(), ended.size(), ended) ==
                0) {
            problem.line = lastLine;
            problem.message += ": the file ends here";
            continue;
        }
        if (problem.line == 0 && lastLine > 0 && problem.message == "Could not find: {") {
            problem.line = lastLine;
            problem.message +=
                ": the file ends here without its tree, the { line that opens "
                "the nodes";
            continue;
        }
        if (problem.message != "Mismatched braces around Torvelle definition" ||
            problem.line != 0) {
            continue;
        }
        const int64_t end = static_cast<int64_t>(text.LineCount());
        const std::vector<NodeText>& nodes = text.Nodes();
        problem.message += ": the file ends at line " + std::to_string(end) + " inside ";
        // Only the last node can be the one the file broke off in. If it is closed, or there are
        // no nodes, the brace still open is that of the tree, and the problem moves to the line
        // that opened it.
        if (!nodes.empty() && nodes.back().closeLine == 0) {
            problem.line = nodes.back().nodeLine;
            problem.message += "this node's entry; each { needs its }";
        } else {
            problem.line = text.TreeOpenLine();
            problem.message += "the tree that opens here; each { needs its }";
        }
    }
}

}  // namespace

void AdviseReaderProblems(Torvelle& document, const TextureText& text, Problems* problems) {
    // Goes first because it alone removes records; the passes after it see the list without the
    // shader complaints it explained.
    AdviseShaderControls(document, text, problems);
    AdviseLinkKinds(document, text, problems);
    AdviseLoop(document, problems);
    AdviseRoot(document, problems);
    AdviseKindWord(problems);
    AdviseTruncation(text, problems);
}

}  // namespace check
