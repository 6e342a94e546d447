/*
 * Compares the control lines written in a texture's text with the controls that the loaded nodes
 * describe, and appends warnings to the caller's problem list. For each node in the document's
 * table, the entry's line number finds its block of text, and the node's description supplies the
 * known names and value kinds. A line with a known name goes on to a range check; an unknown one
 * in a component node is reported with a hint at the likely spelling. The document and the text
 * must therefore come from the same source, since line numbers tie them together.
 */
#include "check/control_lines.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "check/closest_name.h"
#include "check/node_names.h"
#include "components/dynamic_texture.h"
#include "document/torvelle.h"
#include "fileformat/number_text.h"
#include "model/control_description.h"
#include "model/interface_description.h"

namespace check {
namespace {

struct ControlLine {
    int64_t line;
    std::string name;
};

// Looks at the first word after the first colon, so "Color_A : Link_To 2 | Color" counts as a
// link. A line without a colon does not.
bool IsLinkLine(std::string_view line) {
    const size_t colon = line.find(':');
    return colon != std::string::npos && FirstWordOf(line.substr(colon + 1)) == "Link_To";
}

std::string Number(float value) {
    return NumberText(value);
}

// The reader's clamps: a fraction to 0..1, each colour channel to 0..255.
void CheckRange(std::string_view line, int64_t number, const ControlDescriptionEntry& entry,
                Problems* problems) {
    // A link stands where the number would be, so there is no value to compare with a range.
    if (IsLinkLine(line)) {
        return;
    }
    if (entry.kind == kValuePercent) {
        float value = 0.0f;
        // The skipped name is not counted, so 1 means the number was read. A line that does not
        // scan gets no warning here. For example, 1.5 is reported as reading as 1, and -0.2 as 0.
        if (ScanText(line.data(), "%*s : %f", &value) == 1 && (value < 0.0f || value > 1.0f)) {
            const float clamped = value < 0.0f ? 0.0f : 1.0f;
            problems->push_back({number, Severity::kWarning,
                                 entry.name + ": " + Number(value) +
                                     " is outside 0 to 1 and reads as " + Number(clamped)});
        }
    } else if (entry.kind == kValueColor) {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        if (ScanText(line.data(), "%*s : %f, %f, %f", &rgb[0], &rgb[1], &rgb[2]) == 3) {
            for (const float value : rgb) {
                if (value < 0.0f || value > 255.0f) {
                    problems->push_back({number, Severity::kWarning,
                                         entry.name + ": " + Number(rgb[0]) + ", " +
                                             Number(rgb[1]) + ", " + Number(rgb[2]) +
                                             " is outside 0 to 255 and is clamped"});
                    // The message already shows the three channels, so one warning per line is
                    // enough even when several are out of range, as in "300, -5, 50".
                    break;
                }
            }
        }
    }
}

}  // namespace

void CheckControlLines(Torvelle& document, const TextureText& text, Problems* problems) {
    const NodeTable& table = document.Nodes();
    for (const NodeEntry& entry : table) {
        // The document is an entry in its own node table, and its lines are not checked here.
        if (entry.node == &document) {
            continue;
        }
        const NodeText* node = text.NodeAt(entry.line);
        // Without a text block or a closing line there is no range of lines to walk.
        if (node == nullptr || node->closeLine == 0) {
            continue;
        }
        // The unique_ptr owns the description, which must outlive the control pointers taken from
        // its entries below.
        std::unique_ptr<ControlDescription> description(entry.node->DescribeControls(nullptr));
        if (description == nullptr) {
            continue;
        }
        // Null for a node that is not a component. This decides both where its control lines start
        // and whether unknown names are reported here.
        auto* component = dynamic_cast<T_DynamicTexture*>(entry.node);
        std::vector<std::string> names;
        for (const ControlDescriptionEntry& control : description->Entries()) {
            // Transform controls are kept out of the suggestions only; the lookup below still goes
            // through the whole description, so a line bearing such a name is not reported as
            // unknown.
            if (control.kind != kValueTransform) {
                names.push_back(control.name);
            }
        }
        // A component node's control lines follow its "Common:" line.
        bool inControls = component == nullptr;
        for (int64_t n = node->nodeLine + 1; n < node->closeLine; ++n) {
            const std::string_view line = text.Line(n);
            const std::string word(FirstWordOf(line));
            if (!inControls) {
                // The "Common:" line only flips the flag and is itself skipped, as are the lines
                // before it, such as ZephData and the Trans_ rows.
                inControls = word == "Common:";
                continue;
            }
            if (word.empty() || word == "{" || word == "}") {
                continue;
            }
            const ControlDescriptionEntry* control = nullptr;
            for (const ControlDescriptionEntry& candidate : description->Entries()) {
                if (candidate.name == word) {
                    control = &candidate;
                    break;
                }
            }
            if (control != nullptr) {
                CheckRange(line, n, *control, problems);
                continue;
            }
            if (component == nullptr) {
                continue;  // the shader reads its lines in order and reports them itself
            }
            // Spline lines are accepted by their prefix, but only if the component has a spline;
            // otherwise they are reported like other unknown names.
            if (component->Spline() != nullptr && word.rfind("B-Spline", 0) == 0) {
                continue;
            }
            // "Scale: 9" reads as the word "Scale:": the colon needs its blank.
            const std::string bare =
                word.size() > 1 && word.back() == ':' ? word.substr(0, word.size() - 1) : "";
            const bool named = std::find(names.begin(), names.end(), bare) != names.end();
            // The clamp to the line's size covers a colon at the very end, and with no colon npos
            // + 1 wraps to 0 and takes the whole line. For "Scale: 9", bare is "Scale" and the
            // trimmed value "9", so the message offers "Scale : 9".
            std::string value(line.substr(std::min(line.find(':') + 1, line.size())));
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t\r") + 1);
            // A missing blank is the more exact diagnosis, so the nearest-name suggestion is used
            // only when dropping the colon does not give a known name.
            problems->push_back(
                {n, Severity::kWarning,
                 ComponentLabel(*component) + " has no control \"" + word +
                     "\"; the line is skipped" +
                     (named ? "; a blank goes before the colon (\"" + bare + " : " + value + "\")"
                            : DidYouMean(word, names))});
        }
    }
}

}  // namespace check
