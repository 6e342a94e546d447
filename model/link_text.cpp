/*
 * Reads and writes control lines whose value is either plain or a link to an interface of another
 * node. On reading, the line is first matched to the control's name, then tried as a link by
 * ParseLink, and only read as a plain value when it is not one. On writing, the holder's linked
 * state picks the form. Links go through the node table in both directions, so a producer must be
 * in the table before a line that links to it is read.
 */
#include "model/link_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/text_scan.h"
#include "model/dataflow.h"
#include "model/hookup_server.h"
#include "model/interface_description.h"
#include "model/node_table.h"
#include "model/zeph_node.h"

namespace {

constexpr size_t kLinkDetailLength = 255;
constexpr int32_t kNoLinkId = -1;  // shown for a "Link_To" without id or name

// Joins the first word of name with the parts, cuts the result to the limit and returns the status
// of the post. Running out of memory on the way becomes kStatusFatal, so no bad_alloc leaves here.
int32_t PostLinkError(const char* name, std::string_view first, std::string_view middle = {},
                      std::string_view last = {}) {
    try {
        std::string detail(FirstWord(name));
        detail.append(first);
        detail.append(middle);
        detail.append(last);
        if (detail.size() > kLinkDetailLength) {
            detail.resize(kLinkDetailLength);
        }
        return PostMessage(kCodeRead, detail);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}

// The id of the interface named name in the holder's list of the producer's
// interfaces, or -1.
int32_t FindInterfaceId(DataFlow* holder, HookupServer* producer, const char* name,
                        HookupServer* context) {
    // The list is owned here and deleted on return, so the id is copied out of the entry and no
    // pointer to it is passed on. A null list finds nothing and gives -1.
    std::unique_ptr<InterfaceList> list(holder->ListInterfaces(producer, context));
    const InterfaceDescription* entry = FindInterfaceByName(list.get(), name);
    return entry != nullptr ? entry->id : -1;
}

// The name of the interface with that id, kept to the characters a link
// line can carry; empty when the producer does not list it.
std::string FindInterfaceName(DataFlow* holder, HookupServer* producer, int32_t id,
                              HookupServer* context) {
    std::unique_ptr<InterfaceList> list(holder->ListInterfaces(producer, context));
    if (list == nullptr) {
        return {};
    }
    for (list->Rewind(); !list->AtEnd(); list->Next()) {
        const InterfaceDescription* entry = list->Current();
        if (entry->id == id && entry->name != nullptr) {
            // Copied into a string because the list, and with it the entry, is deleted on return.
            return std::string(TextRangePrefix(entry->name));
        }
    }
    return {};
}

// Whether the value after the label ("%*s : ") is the word "Link_To": the
// one value that is a link. Most lines hold a plain value, and this spares
// them the copies of the full scan below.
bool ValueIsLinkWord(const char* line) {
    TextScan scan(line);
    if (!scan.Label()) {
        return false;
    }
    constexpr std::string_view kLinkWord = "Link_To";
    const char* value = scan.Position();
    // The word has to end here: "Link_To 3 | x" passes, "Link_Tower" does not. The character after
    // the word is read only once all seven have matched, so a shorter value is not read past its
    // end.
    return std::strncmp(value, kLinkWord.data(), kLinkWord.size()) == 0 &&
           (value[kLinkWord.size()] == '\0' || IsScanSpace(value[kLinkWord.size()]));
}

// "%*s : %s %d | %[ -\xfe]" into word, id and target (each kLineBufferSize
// bytes); the number of parts read.
int ScanLinkLine(const char* line, char* word, int* id, char* target) {
    // For "Color : Link_To 3 | My Tweak" the label is skipped, word becomes "Link_To", id 3 and
    // target "My Tweak", and the result is 3. Without the bar and name it is 2, without the number
    // 1. Outputs that were not reached keep what the caller put there, so callers set them
    // beforehand.
    TextScan scan(line);
    if (!scan.SkipWord()) {
        return 0;
    }
    scan.Space();
    if (!scan.Literal(':')) {
        return 0;
    }
    scan.Space();
    if (!scan.Word(word, kLineBufferSize)) {
        return 0;
    }
    // Scanned into a temporary, so the caller's id changes only when a number was read.
    int32_t number = 0;
    if (!scan.Int(&number)) {
        return 1;
    }
    *id = number;
    scan.Space();
    if (!scan.Literal('|')) {
        return 2;
    }
    scan.Space();
    return scan.TextRange(target, kLineBufferSize) ? 3 : 2;
}

// The linkable reading steps shared by every kind: match, link, else read
// the plain value into a zero temporary and set it.
template <class Holder, class Value, class Read, class Set>
int32_t ReadLinked(const char* line, const char* name, Holder* holder, NodeTable* table,
                   HookupServer* context, Value zero, Read read, Set set) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    const int32_t link = ParseLink(line, name, holder, table, context);
    // Only 1 means that the value is no link. A link that was made and a link that failed both end
    // here, so the text of a link line does not reach the plain reader.
    if (link != 1) {
        return link;
    }
    Value value = zero;
    const int32_t status = read(line, name, &value);
    set(holder, value);
    return status;
}

}  // namespace

int32_t ParseLink(const char* line, const char* name, DataFlow* holder, NodeTable* table,
                  HookupServer* context) {
    if (!ValueIsLinkWord(line)) {
        return 1;
    }
    // ScanLinkLine takes both buffers to be kLineBufferSize bytes long. They start empty because
    // it may stop before filling them, and the strcmp below needs a terminated word.
    char word[kLineBufferSize];
    char target[kLineBufferSize];
    int id = kNoLinkId;
    word[0] = '\0';
    target[0] = '\0';
    const int count = ScanLinkLine(line, word, &id, target);
    if (count < 1 || std::strcmp(word, "Link_To") != 0) {
        return 1;
    }
    // An id without a name after it is not used: "Link_To 5" gives a count of 2, so the 5 is
    // dropped and the message shows -1.
    if (count < 3) {
        id = kNoLinkId;
    }
    const NodeEntry* entry = count >= 3 && table != nullptr ? table->FindById(id) : nullptr;
    if (entry == nullptr || entry->node == nullptr) {
        return PostLinkError(name, ", Invalid link target label - ", std::to_string(id));
    }
    HookupServer* producer = entry->node;
    // The line holds the interface's name, not its id, so the id is looked up afresh in what the
    // producer lists for this holder. An interface may get another id without breaking stored
    // links, but renaming it does break them.
    const int32_t interfaceId = FindInterfaceId(holder, producer, target, context);
    if (interfaceId < 0) {
        return PostLinkError(name, ", cannot create '", target, "' link to specified link target");
    }
    if (holder->Link(producer, interfaceId, context) == 1) {
        return PostLinkError(name, ", Unknown problem creating link");
    }
    return 0;
}

int32_t WriteLink(std::ostream& stream, const char* name, DataFlow* holder, const NodeTable* table,
                  HookupServer* context, int indent) {
    HookupServer* producer = holder->GetLinkServer();
    // The whole value is put together before anything goes to the stream, so running out of memory
    // while building it leaves no half-written line behind.
    std::string text;
    try {
        const std::string interfaceName =
            producer != nullptr ? FindInterfaceName(holder, producer, holder->GetLinkId(), context)
                                : std::string();
        const NodeEntry* entry = table != nullptr ? table->FindByProducer(producer) : nullptr;
        // A producer with table id 3 and an interface "My Tweak" gives "Link_To 3 | My Tweak".
        text = "Link_To " + std::to_string(entry != nullptr ? entry->id : -1) + " | ";
        // The name as its producer's own line carries it (a tweak's name is
        // cut there to kNameTextRoom), and never so long that the line would
        // end the file for a reader.
        const size_t nameLength = std::strlen(name);
        // The width of everything before the value: the indent (a negative one counts as 0), the
        // name padded to at least kNameField, and 3 for " : ". With an indent of 4 and a short
        // name that is kNameField + 7. It has to follow the layout WriteLabel produces.
        const size_t label = static_cast<size_t>(indent > 0 ? indent : 0) +
                             std::max(nameLength, static_cast<size_t>(kNameField)) + 3;
        const size_t used = label + text.size();
        // The sizes are unsigned, so a plain subtraction would wrap to a huge number when the line
        // is already full. The comparison makes room 0 instead, and the name is then left out.
        const size_t room = used < kLineBufferSize - 1 ? kLineBufferSize - 1 - used : 0;
        // The smallest limit wins: a name of 50 characters with room for 40 is cut to 40, unless
        // kNameTextRoom is smaller still.
        text.append(interfaceName, 0, std::min({interfaceName.size(), kNameTextRoom, room}));
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    WriteLabel(stream, name, indent);
    text.push_back('\n');
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Errors of the stream are not part of this status; they show only in the stream's own state.
    return 0;
}

// Like the other readers below, this only picks the zero value, the plain reader and the setter;
// ReadLinked does the steps. A new kind needs the same three and a writer whose line its reader
// understands.
int32_t ReadLinkedInt(const char* line, const char* name, DFint* holder, NodeTable* table,
                      HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, int32_t{0}, matched::ReadWholeNumber,
                      [](DFint* h, int32_t v) { h->SetInt(v); });
}

int32_t ReadLinkedFloat(const char* line, const char* name, DFfloat* holder, NodeTable* table,
                        HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, 0.0f, matched::ReadDecimal,
                      [](DFfloat* h, float v) { h->SetFloat(v); });
}

// The fraction is set on the holder just as it was read, with no scaling by 100 here.
int32_t ReadLinkedPercent(const char* line, const char* name, DFpercent* holder, NodeTable* table,
                          HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, 0.0f, matched::ReadFraction,
                      [](DFpercent* h, float v) { h->SetPercent(v); });
}

int32_t ReadLinkedColor(const char* line, const char* name, DFcolor* holder, NodeTable* table,
                        HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, ColorRGB{}, matched::ReadColor,
                      [](DFcolor* h, const ColorRGB& v) { h->SetColor(v); });
}

int32_t ReadLinkedBool(const char* line, const char* name, DFbool* holder, NodeTable* table,
                       HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, false, matched::ReadTruth,
                      [](DFbool* h, bool v) { h->SetBool(v); });
}

int32_t ReadLinkedText(const char* line, const char* name, DFstring* holder, NodeTable* table,
                       HookupServer* context) {
    // A text may itself begin with the word "Link_To": only a value of the
    // whole link form is a link, anything else is the control's text.
    char word[kLineBufferSize];
    int id = kNoLinkId;
    char target[kLineBufferSize];
    word[0] = '\0';
    target[0] = '\0';
    // "Link_To home" gives 1 part and is kept as text, where the other kinds would report an
    // invalid link target label.
    if (FirstWordIs(line, name) && ScanLinkLine(line, word, &id, target) < 3) {
        try {
            std::string value;
            const int32_t status = matched::ReadText(line, name, &value);
            holder->SetString(value);
            return status;
        } catch (const std::bad_alloc&) {
            return kStatusFatal;
        }
    }
    // Reached by a line for another control, which MatchWord then reports, and by a value with all
    // three parts. "Room 3 | Main" has three parts too, but ParseLink answers 1 for it as its word
    // is not "Link_To", so it is still read as text.
    try {
        return ReadLinked(line, name, holder, table, context, std::string(), matched::ReadText,
                          [](DFstring* h, const std::string& v) { h->SetString(v); });
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}

// A sampling is held as an integer in a DFint, so only the plain reader differs from
// ReadLinkedInt.
int32_t ReadLinkedSampling(const char* line, const char* name, DFint* holder, NodeTable* table,
                           HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, int32_t{0}, matched::ReadSampling,
                      [](DFint* h, int32_t v) { h->SetInt(v); });
}

int32_t ReadLinkedMapping(const char* line, const char* name, DFint* holder, NodeTable* table,
                          HookupServer* context) {
    return ReadLinked(line, name, holder, table, context, int32_t{0}, matched::ReadMapping,
                      [](DFint* h, int32_t v) { h->SetInt(v); });
}

// While the holder is linked, only the link is written and GetInt is not called, so the line
// carries no plain value to fall back on.
int32_t WriteLinkedInt(std::ostream& stream, const char* name, DFint* holder,
                       const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteWholeNumber(stream, name, holder->GetInt(), indent);
}

int32_t WriteLinkedFloat(std::ostream& stream, const char* name, DFfloat* holder,
                         const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteDecimal(stream, name, holder->GetFloat(), indent);
}

// Writes the fraction as the holder gives it, the counterpart of ReadLinkedPercent.
int32_t WriteLinkedPercent(std::ostream& stream, const char* name, DFpercent* holder,
                           const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteFraction(stream, name, holder->GetPercent(), indent);
}

int32_t WriteLinkedColor(std::ostream& stream, const char* name, DFcolor* holder,
                         const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteColor(stream, name, holder->GetColor(), indent);
}

int32_t WriteLinkedBool(std::ostream& stream, const char* name, DFbool* holder,
                        const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteTruth(stream, name, holder->GetBool(), indent);
}

int32_t WriteLinkedText(std::ostream& stream, const char* name, DFstring* holder,
                        const NodeTable* table, HookupServer* context, int indent) {
    if (holder->IsLinked()) {
        return WriteLink(stream, name, holder, table, context, indent);
    }
    // WriteLink turns a lack of memory while building its text into kStatusFatal by itself; the
    // plain path is guarded here so that it ends in the same status.
    try {
        return WriteText(stream, name, holder->GetString(), indent);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}

// Takes a DFint just as WriteLinkedInt does, so the compiler will not notice a mix-up of the two.
// The writer has to be the one whose form ReadLinkedSampling reads.
int32_t WriteLinkedSampling(std::ostream& stream, const char* name, DFint* holder,
                            const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteSampling(stream, name, holder->GetInt(), indent);
}

// The same holds here: this pairs with ReadLinkedMapping.
int32_t WriteLinkedMapping(std::ostream& stream, const char* name, DFint* holder,
                           const NodeTable* table, HookupServer* context, int indent) {
    return holder->IsLinked() ? WriteLink(stream, name, holder, table, context, indent)
                              : WriteMapping(stream, name, holder->GetInt(), indent);
}
