/*
 * Writes a document to a string while holding the global lock, removes the message groups that the
 * write opened, and then puts the document's stored date back into the text.
 */
#include "tools/quintrel/canonical_text.h"

#include <sstream>

#include "engine/global_lock.h"
#include "fileformat/message_list.h"

namespace tool {

bool CanonicalText(Torvelle& document, std::string* text) {
    std::ostringstream stream;
    int32_t status = kStatusFatal;
    {
        GlobalLockHold hold;
        MessageList* list = MessageList::Shared();
        // Groups numbered from here up to the later NextGroup() were opened during the write, so
        // earlier messages survive.
        const uint32_t firstGroup = list != nullptr ? list->NextGroup() : 0;
        status = document.Write(stream, DocumentMode::kAll);
        for (uint32_t group = firstGroup; list != nullptr && group < list->NextGroup(); ++group) {
            RemoveMessages(group, 0);
        }
    }
    if (status == kStatusFatal) {
        return false;
    }
    *text = stream.str();
    const std::optional<std::string>& modified = document.Info().modified;
    const size_t at = text->find("\nModified: ");
    if (modified.has_value() && at != std::string::npos) {
        // The match is 11 characters long, line feed included. If no line feed follows, replace()
        // stops at the end of the text.
        const size_t begin = at + 11;
        const size_t end = text->find('\n', begin);
        text->replace(begin, end - begin, *modified);
    }
    return true;
}

}  // namespace tool
