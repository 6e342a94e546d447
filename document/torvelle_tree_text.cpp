// The tree section of a document file: between the first "{" line and its
// matching "}", one node line per node at the outer level, each followed by
// the node's own entry in braces.
//
// Reading takes two passes. The first creates the nodes from their node
// lines and remembers where each entry starts; the second lets every node
// read its entry from there, so links may name nodes further down the file
// and one bad entry does not shift the others.

#include <cerrno>
#include <cstdlib>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "components/component_log.h"
#include "components/component_registry.h"
#include "components/t_missing.h"
#include "document/link_loops.h"
#include "document/torvelle.h"
#include "document/torvelle_text.h"
#include "fileformat/block_report.h"
#include "fileformat/line_position.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"

namespace {

// The five parts of a node line: class, id, colon, component, kind word.
struct NodeLine {
    std::string className;
    int32_t id = 0;
    std::string componentName;
    std::string kindWord;
};

// Where a node's entry starts: just after its node line, which is line
// `line` of the tree section and starts at nodeLine; linesBefore lines of
// the file lie before position.
struct EntryStart {
    int32_t line;
    std::streampos position;
    std::streampos nodeLine;
    int64_t linesBefore;
};

// The word at p, moving p past it; empty when none.
std::string_view TakeWord(const char*& p) {
    p = SkipSpace(p);
    const char* begin = p;
    while (*p != '\0' && !IsLineSpace(*p)) {
        ++p;
    }
    return std::string_view(begin, static_cast<size_t>(p - begin));
}

// "<class> <id> : <component> <kind>", white space optional around the
// colon. An id outside the 32-bit range is no id: it could not name the node
// it was written for.
bool ParseNodeLine(const char* line, NodeLine* parts) {
    const char* p = line;
    const std::string_view className = TakeWord(p);
    if (className.empty()) {
        return false;
    }
    p = SkipSpace(p);
    const char* digits = p + ((*p == '+' || *p == '-') ? 1 : 0);
    if (!(*digits >= '0' && *digits <= '9')) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long id = std::strtoll(p, &end, 10);
    if (errno == ERANGE || id < std::numeric_limits<int32_t>::min() ||
        id > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    p = SkipSpace(end);
    if (*p != ':') {
        return false;
    }
    ++p;
    const std::string_view component = TakeWord(p);
    const std::string_view kind = TakeWord(p);
    if (component.empty() || kind.empty()) {
        return false;
    }
    parts->className.assign(className);
    parts->id = static_cast<int32_t>(id);
    parts->componentName.assign(component);
    parts->kindWord.assign(kind);
    return true;
}

// Puts the stream just after the node line of entry: at the position the
// first pass remembered, or, when the stream cannot go there, by finding the
// tree's "{" again and skipping the entry's lines. A read status.
int32_t SeekEntry(std::istream& stream, const NodeEntry& entry, const EntryStart* start,
                  char* line) {
    if (start != nullptr && start->line == entry.line && start->position != std::streampos(-1)) {
        // The entry before usually ends right at this node's line: reading
        // on keeps the stream's buffer, where a seek would refill it.
        if (start->nodeLine != std::streampos(-1) && stream.good() &&
            stream.tellg() == start->nodeLine && ReadLine(stream, line) &&
            start->nodeLine + stream.gcount() == start->position) {
            return 0;
        }
        stream.clear();
        stream.seekg(start->position);
        if (!stream.fail()) {
            SetLinePosition(start->linesBefore);
            return 0;
        }
    }
    char* found = nullptr;
    const int32_t status = FindKeyword(stream, &found, "{", kLevelWarning);
    for (int32_t i = 0; i < entry.line && ReadLine(stream, line); ++i) {
    }
    return status;
}

// The tree was given up and its nodes deleted; the reason is posted.
constexpr int32_t kAbandoned = -1;

class TreeReader {
  public:
    TreeReader(std::istream& stream, Torvelle& document, BlockReport& report)
        : stream_(stream), document_(document), report_(report) {}

    // The block's status before closing; 2 is fatal.
    int32_t Read();

  private:
    // Deletes every node read so far and counts the post that said why:
    // kAbandoned, or 2 when the post failed.
    int32_t Abandon(int32_t posted) {
        document_.DeleteAllNodes();
        report_.Count(posted);
        return posted == kStatusFatal ? kStatusFatal : kAbandoned;
    }
    int32_t Post(const std::string& detail) { return PostMessage(kCodeRead, detail); }
    // For what is wrong with the tree as a whole, not with one of its lines.
    int32_t PostAboutTree(const std::string& detail) {
        ForgetCurrentLine();
        return Post(detail);
    }

    // 0 when every node line made a node, else Abandon's result.
    int32_t CreateNodes();
    int32_t ReadEntries();
    int32_t FindRootAndBind();

    std::istream& stream_;
    Torvelle& document_;
    BlockReport& report_;
    std::vector<EntryStart> starts_;
    bool anyMissing_ = false;
    char line_[kLineBufferSize];
};

int32_t TreeReader::Read() {
    char* found = nullptr;
    const int32_t opened = FindKeyword(stream_, &found, "{", kLevelError);
    if (opened != 0) {
        // Counted, so that a file without a tree never reads as clean.
        report_.Count(opened);
        return opened == kStatusFatal ? kStatusFatal : 0;
    }
    int32_t status = CreateNodes();
    if (status != 0) {
        return status == kAbandoned ? 0 : status;
    }
    if (!document_.Nodes().Append(&document_, 0, -1)) {
        document_.DeleteAllNodes();
        return kStatusFatal;
    }
    status = ReadEntries();
    if (status != 0) {
        return status;
    }
    return FindRootAndBind();
}

int32_t TreeReader::CreateNodes() {
    ComponentRegistry* registry = ComponentRegistry::Shared();
    int32_t depth = 1;
    int32_t counter = 0;
    NodeLine parts;
    while (depth > 0 && ReadLine(stream_, line_)) {
        ++counter;
        const std::string_view word = FirstWord(line_);
        if (word == "{") {
            ++depth;
            continue;
        }
        if (word == "}") {
            --depth;
            continue;
        }
        if (depth != 1) {
            continue;
        }
        if (!ParseNodeLine(line_, &parts)) {
            return Abandon(Post(std::string("Invalid component specification: ") + line_));
        }
        std::unique_ptr<ZephNode> node;
        const int32_t created =
            registry != nullptr
                ? registry->CreateNodeByName(parts.className.c_str(), parts.componentName.c_str(),
                                             NodeKindType(parts.kindWord), 1, node)
                : 1;
        if (created != 0 || node == nullptr) {
            return Abandon(Post("Unable to create - " + parts.className + ": " +
                                parts.componentName + " " + parts.kindWord));
        }
        if (dynamic_cast<T_Missing*>(node.get()) != nullptr) {
            anyMissing_ = true;
        }
        const std::streampos position = stream_.tellg();
        const std::streampos nodeLine =
            position != std::streampos(-1) ? position - stream_.gcount() : std::streampos(-1);
        starts_.push_back(EntryStart{counter, position, nodeLine, LinesRead()});
        if (!document_.AdoptNode(std::move(node), parts.id, counter)) {
            document_.DeleteAllNodes();
            return kStatusFatal;
        }
    }
    if (depth > 0) {
        return Abandon(Post("Mismatched braces around Torvelle definition"));
    }
    if (document_.Nodes().Empty()) {
        return Abandon(
            PostAboutTree(std::string("Unable to create Torvelle : ") + "no textures defined"));
    }
    return 0;
}

int32_t TreeReader::ReadEntries() {
    NodeTable& table = document_.Nodes();
    size_t next = 0;
    for (size_t i = 0; i < table.Size(); ++i) {
        const NodeEntry entry = table[i];
        if (entry.node == &document_) {
            continue;
        }
        const EntryStart* start = next < starts_.size() ? &starts_[next] : nullptr;
        ++next;
        int32_t status = SeekEntry(stream_, entry, start, line_);
        if (status != kStatusFatal) {
            report_.Count(status);
            status = entry.node->Read(stream_, &table);
        }
        if (status == kStatusFatal) {
            document_.DeleteAllNodes();
            return kStatusFatal;
        }
        report_.Count(status);
    }
    return 0;
}

int32_t TreeReader::FindRootAndBind() {
    TorvelleInfo& info = document_.Info();
    bool rootFound = false;
    for (const NodeEntry& entry : document_.Nodes()) {
        ZephNode* node = entry.node;
        if (node == &document_) {
            continue;
        }
        node->BindDocument(&document_);
        if (node->LayoutColumn() == 0 && node->LayoutRow() == 0) {
            info.type = node->Type();
            info.source = node->Source();
            if (node->Source() == kSourceTexture || node->Source() == kSourceShader) {
                rootFound = true;
            }
        }
    }
    if (!rootFound) {
        const int32_t posted = PostAboutTree(std::string("Unable to create Torvelle : ") +
                                             "no root or root is not a texture");
        if (posted == kStatusFatal) {
            return kStatusFatal;
        }
        report_.Count(posted);
    }
    // Evaluating a loop of links would come back to where it started, and a
    // chain too deep would run out of stack: such a file is refused here
    // rather than answered with neutral values, or a crash, later.
    const LinkWalk walk = WalkLinks(document_.Nodes(), &document_);
    std::string refusal;
    if (walk.loopEntry >= 0) {
        refusal = "the links of its nodes form a loop through node " +
                  std::to_string(document_.Nodes()[static_cast<size_t>(walk.loopEntry)].id);
    } else if (walk.depth > kMaxLinkDepth) {
        refusal = "the links of its nodes run " + std::to_string(walk.depth) +
                  " nodes deep from node " +
                  std::to_string(document_.Nodes()[static_cast<size_t>(walk.deepestEntry)].id) +
                  ", more than " + std::to_string(kMaxLinkDepth);
    }
    if (!refusal.empty()) {
        const int32_t posted = PostAboutTree("Unable to create Torvelle : " + refusal);
        if (posted == kStatusFatal) {
            return kStatusFatal;
        }
        report_.Count(posted);
    }
    if (anyMissing_) {
        ComponentLog(QM_SEVERITY_ERROR, "Torvelle Load", "File contains missing components");
    }
    return 0;
}

}  // namespace

int32_t ReadTreeSection(std::istream& stream, Torvelle& document, uint32_t group) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, &document, "Tree", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = 0;
    try {
        document.DeleteAllNodes();
        TreeReader reader(stream, document, report);
        status = reader.Read();
    } catch (const std::bad_alloc&) {
        document.DeleteAllNodes();
        status = kStatusFatal;
    }
    const int32_t closed = report.Close();
    if (status == kStatusFatal) {
        RemoveMessages(group, 0);
        return kStatusFatal;
    }
    return closed;
}

int32_t WriteTreeSection(std::ostream& stream, Torvelle& document, uint32_t group) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, &document, "Tree", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    NodeTable& table = document.Nodes();
    int32_t status = table.Append(&document, 0, -1) ? 0 : kStatusFatal;
    if (status == 0) {
        table.Renumber(&document);
        for (size_t i = 0; i < table.Size(); ++i) {
            ZephNode* node = table[i].node;
            if (node == &document) {
                continue;
            }
            status = node->Write(stream, &table);
            if (status == kStatusFatal) {
                break;
            }
            report.Count(status);
        }
    }
    const int32_t closed = report.Close();
    if (status == kStatusFatal) {
        RemoveMessages(group, 0);
        return kStatusFatal;
    }
    return closed;
}
