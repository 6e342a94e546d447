#include "document_read_check.h"

#include <sstream>
#include <string_view>

#include "components/component_registry.h"
#include "components/t_missing.h"
#include "document/torvelle.h"
#include "fileformat/message_list.h"

namespace {

struct Outcome {
    int32_t status = 0;
    bool errors = false;  // a message of another level than warning
};

Outcome Read(Torvelle& document, const std::string& text) {
    std::istringstream stream(text);
    int32_t mode = 2;
    Outcome outcome;
    outcome.status = document.Read(stream, &mode);
    const uint32_t group = MessageList::Shared()->CurrentGroup();
    for (const MessageRecord& record : SelectGroup(group)) {
        outcome.errors = outcome.errors || record.level != kLevelWarning;
    }
    RemoveMessages(group, 0);
    return outcome;
}

std::string Write(Torvelle& document) {
    std::ostringstream stream;
    int32_t mode = 2;
    document.Write(stream, &mode);
    RemoveMessages(MessageList::Shared()->CurrentGroup(), 0);
    return stream.str();
}

bool HoldsNonFinite(std::string_view text) {
    // The writers use general notation: NaN and infinity show as words.
    for (const char* word : {"nan", "inf", "NAN", "INF"}) {
        for (size_t at = text.find(word); at != std::string_view::npos;
             at = text.find(word, at + 1)) {
            // A number, not a letter inside a name: after ": " or ", ".
            if (at >= 1 && (text[at - 1] == ' ' || text[at - 1] == '-')) {
                const size_t before = text.find_last_not_of(" -", at - 1);
                if (before != std::string_view::npos &&
                    (text[before] == ':' || text[before] == ',')) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool HoldsPlaceholder(Torvelle& document) {
    for (const NodeEntry& entry : document.Nodes()) {
        if (dynamic_cast<T_Missing*>(entry.node) != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string CheckDocumentRead(const uint8_t* data, size_t size) {
    static const bool ready = MessageList::EnsureShared() && ComponentRegistry::Shared() != nullptr;
    if (!ready) {
        return "the engine's shared state could not be made";
    }
    const uint64_t held = MessageList::Shared()->HeldCount();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Torvelle first;
    const Outcome read = Read(first, text);
    const std::string written = Write(first);
    if (MessageList::Shared()->HeldCount() != held) {
        return "messages were left in the shared list";
    }
    if (HoldsNonFinite(written)) {
        return "a value that is not finite was kept:\n" + written;
    }
    if (read.status == kStatusFatal || read.errors || HoldsPlaceholder(first)) {
        return {};  // a placeholder writes nothing: its node is not written back
    }
    Torvelle second;
    if (Read(second, written).errors) {
        return "the written file does not read back without errors:\n" + written;
    }
    const std::string again = Write(second);
    if (again != written) {
        return "the written file reads back to another text:\n" + written + "\n----\n" + again;
    }
    return {};
}
