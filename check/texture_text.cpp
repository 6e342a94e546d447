/*
 * Splits a file into lines and finds the tree, its node entries and the tweaker block by looking
 * at the first word of each line. FromString stores the lines and then calls Map, which fills in
 * the positions that the accessors return. Line numbers count from 1, and 0 means not found.
 */
#include "check/texture_text.h"

#include <fstream>
#include <sstream>

#include "platform/windows_path.h"

namespace check {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Line returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoLine;

}  // namespace

std::string_view FirstWordOf(std::string_view line) {
    size_t begin = 0;
    while (begin < line.size() && IsSpace(line[begin])) {
        ++begin;
    }
    size_t end = begin;
    while (end < line.size() && !IsSpace(line[end])) {
        ++end;
    }
    // The result points into the caller's text and is valid only as long as that is.
    return line.substr(begin, end - begin);
}

std::optional<TextureText> TextureText::Read(const std::string& path) {
    std::ifstream stream(platform::ToHostPath(path), std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    // An empty file sets the fail bit on text, not on stream, and so still counts as read, with no
    // lines.
    if (stream.bad()) {
        return std::nullopt;
    }
    return FromString(text.str());
}

TextureText TextureText::FromString(std::string_view text) {
    TextureText result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            result.lines_.emplace_back(text.substr(start));
            break;
        }
        // The file is read in binary, so a carriage return stays at the end of the line;
        // FirstWordOf skips it as a space. A final line feed adds no empty line.
        result.lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    result.Map();
    return result;
}

const std::string& TextureText::Line(int64_t n) const {
    if (n < 1 || static_cast<size_t>(n) > lines_.size()) {
        return kNoLine;
    }
    return lines_[static_cast<size_t>(n - 1)];
}

void TextureText::Map() {
    const int64_t count = static_cast<int64_t>(lines_.size());
    for (int64_t n = 1; n <= count && treeOpen_ == 0; ++n) {
        if (FirstWordOf(Line(n)) == "{") {
            treeOpen_ = n;
        }
    }
    if (treeOpen_ != 0) {
        int depth = 1;
        for (int64_t n = treeOpen_ + 1; n <= count && depth > 0; ++n) {
            const std::string_view word = FirstWordOf(Line(n));
            if (word == "{") {
                ++depth;
            } else if (word == "}") {
                --depth;
                if (depth == 1 && !nodes_.empty() && nodes_.back().closeLine == 0) {
                    nodes_.back().closeLine = n;
                }
            } else if (depth == 1) {
                nodes_.push_back(NodeText{n, 0});
            }
        }
    }
    for (int64_t n = 1; n < count; ++n) {
        if (FirstWordOf(Line(n)) == "Tweaker") {
            if (FirstWordOf(Line(n + 1)) == "{") {
                tweakerOpen_ = n + 1;
            }
            // Only the first Tweaker line is looked at, even when no brace follows it.
            break;
        }
    }
}

const NodeText* TextureText::NodeAt(int64_t treeLine) const {
    const int64_t line = treeOpen_ + treeLine;
    for (const NodeText& node : nodes_) {
        if (node.nodeLine == line) {
            return &node;
        }
    }
    return nullptr;
}

}  // namespace check
