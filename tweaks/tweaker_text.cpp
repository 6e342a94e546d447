/*
 * Writes the tweaks as a labelled block in braces and reads such a block back into the list. A
 * record is a line with the kind's word, a line with the name, then whatever the tweak itself
 * writes. Read searches the stream for the label, while ReadAfterLabel starts behind it; both
 * leave the records to ReadTweaks. Statuses are gathered in a BlockReport whose Close gives the
 * result, except that a fatal read overrides it.
 */
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>

#include "fileformat/block_report.h"
#include "fileformat/line_position.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"
#include "tweaks/tweak_classes.h"
#include "tweaks/tweaker.h"

namespace {

constexpr const char* kBlockLabel = QM_Tweaker::kLabel;

// The next line, or an empty one at the end of the stream: a block cut short
// is then reported like any line for another control.
void ReadOrEmpty(std::istream& stream, char* line) {
    if (!ReadLine(stream, line)) {
        line[0] = '\0';
    }
}

}  // namespace

int32_t QM_Tweaker::Write(std::ostream& stream, StreamContext) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, kBlockLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    stream << kBlockLabel << "\n{\n";
    for (const auto& tweak : tweaks_) {
        // A kind without a file word is written as an empty word, so the record keeps its two
        // leading lines.
        const char* word = TweakFileWord(tweak->Kind());
        report.Count(WriteText(stream, kTweakLabel, word != nullptr ? word : "", kTweakIndent));
        report.Count(WriteNameText(stream, kTweakLabel, tweak->HasName() ? tweak->Name() : "",
                                   kTweakIndent));
        report.Count(tweak->Write(stream, nullptr));
    }
    stream << "}\n";
    return report.Close();
}

int32_t QM_Tweaker::Read(std::istream& stream, StreamContext) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBlockLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    char line[kLineBufferSize];
    // The failure state goes first, because seekg does nothing on a failed stream. The line
    // position is reset along with the stream so that the two agree.
    stream.clear();
    stream.seekg(0);
    SetLinePosition(0);
    bool found = false;
    while (ReadLine(stream, line)) {
        if (FirstWordIs(line, kBlockLabel)) {
            found = true;
            break;
        }
    }
    if (!found) {
        return report.Close();  // a file without tweaks is valid
    }
    const bool fatal = ReadTweaks(stream, report);
    // The report is closed on a fatal read too, before the fatal status replaces its result.
    const int32_t closed = report.Close();
    return fatal ? kStatusFatal : closed;
}

int32_t QM_Tweaker::ReadAfterLabel(std::istream& stream, bool labelFound) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBlockLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    if (!labelFound) {
        return report.Close();
    }
    const bool fatal = ReadTweaks(stream, report);
    const int32_t closed = report.Close();
    return fatal ? kStatusFatal : closed;
}

// Appends to the tweaks already in the list and does not clear them. Tweaks read before a fatal
// error stay.
bool QM_Tweaker::ReadTweaks(std::istream& stream, BlockReport& report) {
    char line[kLineBufferSize];
    ReadOrEmpty(stream, line);
    // A missing brace is counted, but reading goes on with the next line.
    report.Count(MatchWord(line, "{", 1));
    std::string kindWord;
    std::string name;
    while (ReadLine(stream, line) && !FirstWordIs(line, "}")) {
        int32_t status = kStatusFatal;
        try {
            // Both strings are reused from record to record, so the previous tweak's values are
            // dropped first.
            kindWord.clear();
            name.clear();
            status = ReadText(line, kTweakLabel, &kindWord);
            report.Count(status);
            if (status == kStatusFatal) {
                return true;
            }
            ReadOrEmpty(stream, line);
            status = ReadText(line, kTweakLabel, &name);
            report.Count(status);
            if (status == kStatusFatal) {
                return true;
            }
        } catch (const std::bad_alloc&) {
            report.Count(kStatusFatal);
            return true;
        }
        // Any other word ends the block without a word about it.
        const int32_t kind = TweakKindOfWord(kindWord.c_str());
        if (kind < 0) {
            break;
        }
        std::unique_ptr<QM_Tweak> tweak = QM_Tweak::CreateTweak(name.c_str(), kind);
        if (tweak == nullptr) {
            continue;
        }
        status = tweak->Read(stream, nullptr);
        report.Count(status);
        // Only a tweak read with status 0 is kept; another status that is not fatal drops this
        // tweak alone and the loop goes on. Inserting after Last keeps the file's order, and in an
        // empty list Last is none, which means the front.
        if (status == 0 && !Insert(std::move(tweak), Last())) {
            status = kStatusFatal;  // the list could not grow
            report.Count(status);
        }
        if (status == kStatusFatal) {
            return true;
        }
    }
    return false;
}
