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

// The largest texture file the check reads. Files are kilobytes; the cap
// keeps a stray log or image named .tdf from taking the memory of a render
// node, where the check reports on every texture it loads.
inline constexpr uintmax_t kMaxTextureFileSize = uintmax_t{16} << 20;

// Why the file at path is not read as a texture (it is not a regular file,
// or it is larger than kMaxTextureFileSize), or none when it may be read or
// does not exist. Asked before the file is opened: opening a pipe waits for
// a writer, and a device such as /dev/zero never ends.
std::optional<std::string> RefusedTextureFile(const std::string& path);

// The lines of a texture file and where its sections lie, found the way the
// reader finds them: the tree opens at the first line whose first word is
// "{", node lines stand at its outer level, and the tweaker block follows
// the first "Tweaker" line. The reader's node table keeps each node's line
// counted from the tree's opening line, which NodeAt turns back into a node.
class TextureText {
  public:
    // None when the file cannot be read or is refused. Like the reader it
    // stops at the first line longer than kLineBufferSize - 1 characters:
    // that line and the rest are lost to every block. The memory held is
    // the file's text and one offset a line.
    static std::optional<TextureText> Read(const std::string& path);
    static TextureText FromString(std::string_view text);

    size_t LineCount() const { return starts_.size(); }
    // Line n (from 1) without its line feed, "" outside the file. As for the
    // reader's line buffer it ends at a zero byte, and a zero byte follows
    // it in memory, so data() may be scanned as C text.
    std::string_view Line(int64_t n) const;

    int64_t TreeOpenLine() const { return treeOpen_; }
    // The node whose node line is `line` lines below the tree's opening one.
    const NodeText* NodeAt(int64_t treeLine) const;
    const std::vector<NodeText>& Nodes() const { return nodes_; }
    // The line of the "{" that opens the tweaker block; 0 when none.
    int64_t TweakerOpenLine() const { return tweakerOpen_; }

  private:
    void Map();

    // Keeps text up to its first over-long line, each line feed made a zero.
    void Take(std::string text);

    std::string text_;
    std::vector<uint32_t> starts_;
    int64_t treeOpen_ = 0;
    std::vector<NodeText> nodes_;
    int64_t tweakerOpen_ = 0;
};

// The first word of a line, "" when it has none.
std::string_view FirstWordOf(std::string_view line);

}  // namespace check
