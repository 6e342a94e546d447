#include "document_read_check.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "components/component_registry.h"
#include "components/t_missing.h"
#include "document/torvelle.h"
#include "engine/kve_interface.h"
#include "fileformat/message_list.h"
#include "texture_samples.h"

namespace {

struct Outcome {
    int32_t status = 0;
    bool errors = false;  // a message of another level than warning
};

Outcome Read(Torvelle& document, const std::string& text) {
    std::istringstream stream(text);
    Outcome outcome;
    outcome.status = document.Read(stream, DocumentMode::kAll);
    const uint32_t group = MessageList::Shared()->CurrentGroup();
    for (const MessageRecord& record : SelectGroup(group)) {
        outcome.errors = outcome.errors || record.level != kLevelWarning;
    }
    RemoveMessages(group, 0);
    return outcome;
}

std::string Write(Torvelle& document) {
    std::ostringstream stream;
    document.Write(stream, DocumentMode::kAll);
    RemoveMessages(MessageList::Shared()->CurrentGroup(), 0);
    return stream.str();
}

std::string_view Trim(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

bool IsNonFiniteWord(std::string_view token) {
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
        token.remove_prefix(1);
    }
    std::string lower(token);
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

bool IsNumberToken(std::string_view token) {
    return !token.empty() && token.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
}

// A value made only of numbers, at least one of them NaN or infinite. Text
// values that happen to read "nan" are not numbers of the format, so only
// number-valued lines are looked at.
bool IsNonFiniteNumberList(std::string_view value) {
    bool nonFinite = false;
    while (true) {
        const size_t comma = value.find(',');
        const std::string_view token = Trim(value.substr(0, comma));
        if (IsNonFiniteWord(token)) {
            nonFinite = true;
        } else if (!IsNumberToken(token)) {
            return false;
        }
        if (comma == std::string_view::npos) {
            return nonFinite;
        }
        value.remove_prefix(comma + 1);
    }
}

// The writers use general notation, so a NaN or an infinity shows as a word
// in a number-valued line: a node's value line, a number of the information
// block, or the value of a number tweak.
// The id of a node line ("    Kind ID : Class Component"), or -1.
int32_t NodeLineId(std::string_view line) {
    if (line.rfind("    ", 0) != 0 || line.size() < 5 || line[4] == ' ') {
        return -1;
    }
    const size_t space = line.find(' ', 4);
    const size_t colon = line.find(" : ", 4);
    if (space == std::string_view::npos || colon == std::string_view::npos || colon <= space) {
        return -1;
    }
    const std::string_view id = line.substr(space + 1, colon - space - 1);
    if (id.empty() || id.size() > 9 ||
        id.find_first_not_of("0123456789") != std::string_view::npos) {
        return -1;
    }
    return static_cast<int32_t>(std::stol(std::string(id)));
}

// The ids, as just written, of the placeholders: their entries are the
// file's own lines kept as read, not values a reader took in.
std::vector<int32_t> PlaceholderIds(Torvelle& document) {
    std::vector<int32_t> ids;
    NodeTable& table = document.Nodes();
    for (size_t i = 0; i < table.Size(); ++i) {
        if (dynamic_cast<T_Missing*>(table[i].node) != nullptr) {
            ids.push_back(table[i].id);
        }
    }
    return ids;
}

bool HoldsNonFinite(std::string_view text, const std::vector<int32_t>& keptEntries) {
    bool inKept = false;
    bool inTweaker = false;
    int tweakLine = 0;
    bool numberTweak = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (inKept) {
            inKept = line != "    }";
            continue;
        }
        if (const int32_t id = NodeLineId(line);
            id >= 0 && std::find(keptEntries.begin(), keptEntries.end(), id) != keptEntries.end()) {
            inKept = true;
            continue;
        }
        const std::string_view trimmed = Trim(line);
        const size_t colon = line.find(" : ");
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 3);
        if (trimmed == "Tweaker") {
            inTweaker = true;
            continue;
        }
        if (inTweaker && trimmed.rfind("Tweak ", 0) == 0) {
            const std::string_view word = Trim(value);
            if (tweakLine == 0) {
                numberTweak = word == "IF_FLOAT" || word == "IF_PERCENT" || word == "IF_BUMP" ||
                              word == "IF_COLOR";
            } else if (tweakLine == 2 && numberTweak && IsNonFiniteNumberList(word)) {
                return true;
            }
            tweakLine = (tweakLine + 1) % 3;
            continue;
        }
        for (const char* keyword : {"Scale: ", "Heading: ", "Pitch: "}) {
            if (line.rfind(keyword, 0) == 0 &&
                IsNonFiniteNumberList(line.substr(std::string_view(keyword).size()))) {
                return true;
            }
        }
        if (!inTweaker && line.rfind("    ", 0) == 0 && colon != std::string_view::npos &&
            IsNonFiniteNumberList(value)) {
            return true;
        }
    }
    return false;
}

// Load, write, load again: the two loads sample the same, the written file
// reads without errors, and a second write gives the same text. first has
// been read from the text that wrote written.
std::string CheckRoundTrip(std::unique_ptr<Torvelle> first, const std::string& written) {
    auto second = std::make_unique<Torvelle>();
    if (Read(*second, written).errors) {
        return "the written file does not read back without errors:\n" + written;
    }
    const std::string again = Write(*second);
    if (again != written) {
        return "the written file reads back to another text:\n" + written + "\n----\n" + again;
    }
    const uint64_t held = MessageList::Shared()->HeldCount();
    const TextureSamples before = SampleTexture(std::move(first), 0);
    const TextureSamples after = SampleTexture(std::move(second), 1);
    if (MessageList::Shared()->HeldCount() != held) {
        return "loading and sampling left messages in the shared list";
    }
    if (const std::string difference = SampleDifference(before, after); !difference.empty()) {
        return "the saved copy samples otherwise (" + difference + "):\n" + written;
    }
    return {};
}

bool PrepareEngine() {
    // QUINTREL_FUZZ_COMPONENTS names a components directory whose libraries
    // are loaded first, so that their nodes' blocks are read too.
    static const bool ready = [] {
        if (KVE_Initialize() == 0) {
            return false;
        }
        ComponentRegistry* registry = ComponentRegistry::Shared();
        if (!MessageList::EnsureShared() || registry == nullptr) {
            return false;
        }
        if (const char* directory = std::getenv("QUINTREL_FUZZ_COMPONENTS")) {
            // Nodes are made from the catalogue, which the libraries only
            // enter when it is built anew.
            if (registry->LoadLibrariesFromDirectory(directory)) {
                registry->RebuildCatalogue();
            }
        }
        return true;
    }();
    return ready;
}

}  // namespace

std::string CheckDocumentRead(const uint8_t* data, size_t size) {
    if (!PrepareEngine()) {
        return "the engine's shared state could not be made";
    }
    const uint64_t held = MessageList::Shared()->HeldCount();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto first = std::make_unique<Torvelle>();
    const Outcome read = Read(*first, text);
    const std::string written = Write(*first);
    if (MessageList::Shared()->HeldCount() != held) {
        return "messages were left in the shared list";
    }
    if (HoldsNonFinite(written, PlaceholderIds(*first))) {
        return "a value that is not finite was kept:\n" + written;
    }
    if (read.status == kStatusFatal || read.errors) {
        return {};
    }
    return CheckRoundTrip(std::move(first), written);
}

std::string CheckGoodFile(const std::string& text) {
    if (!PrepareEngine()) {
        return "the engine's shared state could not be made";
    }
    auto first = std::make_unique<Torvelle>();
    if (Read(*first, text).errors) {
        return "the file reads with errors";
    }
    const std::string written = Write(*first);
    return CheckRoundTrip(std::move(first), written);
}

std::string CheckSavedCopyOfBadFile(const std::string& text) {
    if (!PrepareEngine()) {
        return "the engine's shared state could not be made";
    }
    auto first = std::make_unique<Torvelle>();
    const Outcome read = Read(*first, text);
    if (read.status == kStatusFatal || !read.errors) {
        return "the file does not read with errors";
    }
    const std::string written = Write(*first);
    return CheckRoundTrip(std::move(first), written);
}
