#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// One node entry as it stands in the file: its node line and the braces of
// its entry (file lines, from 1; 0 when not found).
struct NodeText {
    int64_t nodeLine = 0;
    int64_t closeLine = 0;
};

// The lines of a texture file and where its sections lie, found the way the
// reader finds them: the tree opens at the first line whose first word is
// "{", node lines stand at its outer level, and the tweaker block follows
// the first "Tweaker" line. The reader's node table keeps each node's line
// counted from the tree's opening line, which NodeAt turns back into a node.
class TextureText {
  public:
    // None when the file cannot be read.
    static std::optional<TextureText> Read(const std::string& path);
    static TextureText FromString(std::string_view text);

    size_t LineCount() const { return lines_.size(); }
    // Line n (from 1), "" outside the file.
    const std::string& Line(int64_t n) const;

    int64_t TreeOpenLine() const { return treeOpen_; }
    // The node whose node line is `line` lines below the tree's opening one.
    const NodeText* NodeAt(int64_t treeLine) const;
    const std::vector<NodeText>& Nodes() const { return nodes_; }
    // The line of the "{" that opens the tweaker block; 0 when none.
    int64_t TweakerOpenLine() const { return tweakerOpen_; }

  private:
    void Map();

    std::vector<std::string> lines_;
    int64_t treeOpen_ = 0;
    std::vector<NodeText> nodes_;
    int64_t tweakerOpen_ = 0;
};

// The first word of a line, "" when it has none.
std::string_view FirstWordOf(std::string_view line);

}  // namespace check
