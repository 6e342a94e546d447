#include "check/texture_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "fileformat/line_reader.h"
#include "platform/windows_path.h"

namespace check {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Where the first line from *from that is longer than a line may be
// starts, or npos; *from is then left at the start of the last line, which
// has no line feed yet, so that text read on can be scanned from there. A
// line without its line feed is over-long only past the limit, as for the
// reader at the end of a file.
size_t FirstOverlong(std::string_view text, size_t* from) {
    constexpr size_t kLongest = kLineBufferSize - 1;
    size_t start = *from;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string_view::npos ? text.size() : end) - start;
        if (length > kLongest) {
            return start;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    *from = start;
    return std::string_view::npos;
}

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

std::optional<std::string> RefusedTextureFile(const std::string& path) {
    const std::filesystem::path hostPath(platform::ToHostPath(path));
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(hostPath, error);
    // A missing file and a directory are the opening's to report.
    if (error || status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::directory) {
        return std::nullopt;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return "Unable to read file: " + path +
               " is not a regular file (a device, pipe or socket); a texture is read only from "
               "a regular file";
    }
    const uintmax_t size = std::filesystem::file_size(hostPath, error);
    if (!error && size > kMaxTextureFileSize) {
        return "Unable to read file: " + path + " is " + std::to_string(size) +
               " bytes; a texture file may have at most " + std::to_string(kMaxTextureFileSize);
    }
    return std::nullopt;
}

std::optional<TextureText> TextureText::Read(const std::string& path) {
    if (RefusedTextureFile(path)) {
        return std::nullopt;
    }
    std::ifstream stream(platform::ToHostPath(path), std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    // One byte past the cap tells a file that grew since it was measured.
    std::string text;
    std::vector<char> chunk(size_t{1} << 16);
    size_t scanned = 0;
    while (stream && text.size() <= kMaxTextureFileSize) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        text.append(chunk.data(), static_cast<size_t>(stream.gcount()));
        // The reader ends at the first over-long line: what follows is
        // never needed, however much of it there is.
        if (FirstOverlong(text, &scanned) != std::string::npos) {
            break;
        }
    }
    if (stream.bad() || text.size() > kMaxTextureFileSize) {
        return std::nullopt;
    }
    TextureText result;
    result.Take(std::move(text));
    result.Map();
    return result;
}

TextureText TextureText::FromString(std::string_view text) {
    TextureText result;
    result.Take(std::string(text.substr(0, std::min<size_t>(text.size(), kMaxTextureFileSize))));
    result.Map();
    return result;
}

void TextureText::Take(std::string text) {
    size_t from = 0;
    const size_t overlong = FirstOverlong(text, &from);
    if (overlong != std::string::npos) {
        text.resize(overlong);
    }
    text_ = std::move(text);
    size_t start = 0;
    while (start < text_.size()) {
        starts_.push_back(static_cast<uint32_t>(start));
        const size_t end = text_.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        text_[end] = '\0';
        start = end + 1;
    }
    text_.push_back('\0');
}

std::string_view TextureText::Line(int64_t n) const {
    if (n < 1 || static_cast<size_t>(n) > starts_.size()) {
        return {};
    }
    // Every line ends at a zero: its line feed, or the one after the text.
    return std::string_view(text_.c_str() + starts_[static_cast<size_t>(n - 1)]);
}

void TextureText::Map() {
    const int64_t count = static_cast<int64_t>(starts_.size());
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
