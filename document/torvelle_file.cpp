// The document as a whole file: the information block, the tree, the
// trigger bank block and the tweaker block, each selected by the mode.

#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "document/torvelle.h"
#include "document/torvelle_text.h"
#include "fileformat/block_report.h"
#include "fileformat/line_position.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "tweaks/trigger_bank_lines.h"

namespace {

bool WithInformation(DocumentMode mode) {
    return mode == DocumentMode::kInformation || mode == DocumentMode::kAll;
}

bool WithTree(DocumentMode mode) {
    return mode == DocumentMode::kTree || mode == DocumentMode::kAll;
}

// The number (from 1) of the first line of the stream that is longer than a
// line may be, or 0 when the stream cannot be read again from its start.
int64_t FirstOverlongLine(std::istream& stream) {
    stream.clear();
    stream.seekg(0);
    char line[kLineBufferSize];
    for (int64_t number = 1; stream.good(); ++number) {
        stream.getline(line, static_cast<std::streamsize>(kLineBufferSize));
        if (stream.fail() && !stream.eof() &&
            stream.gcount() == static_cast<std::streamsize>(kLineBufferSize - 1)) {
            return number;
        }
    }
    return 0;
}

// Readers take an over-long line for the end of the file, so what follows
// it is lost to every block: that makes the file invalid, whatever the
// blocks found.
int32_t ReportOverlongLine(std::istream& stream) {
    const int64_t number = FirstOverlongLine(stream);
    std::string detail = "Line ";
    if (number > 0) {
        detail += std::to_string(number) + " ";
    }
    detail += "is longer than " + std::to_string(kLineBufferSize - 1) + " characters";
    return PostMessage(kCodeRead, detail);
}

// What one pass over the file from its top finds for the two blocks that
// are looked for anywhere in it: every line the trigger bank keeps, and
// where the tweaker's label line ends. A pass of its own for each would read
// the whole file once more.
struct FileLandmarks {
    QM_TriggerBank::BlockLines bank;
    bool tweakerFound = false;
    std::istream::pos_type afterTweaker = std::istream::pos_type(-1);
    int64_t linesToTweaker = 0;  // lines up to and including the label
};

void FindLandmarks(std::istream& stream, FileLandmarks* marks) {
    stream.clear();
    stream.seekg(0);
    SetLinePosition(0);
    char line[kLineBufferSize];
    for (int64_t number = 0; ReadLine(stream, line); ++number) {
        const std::string_view word = FirstWord(line);
        marks->bank.Take(stream, line, word, number);
        if (!marks->tweakerFound && word == QM_Tweaker::kLabel) {
            marks->tweakerFound = true;
            marks->afterTweaker = stream.tellg();
            marks->linesToTweaker = number + 1;
        }
    }
}

// The tweaker's block from the place the pass found; by its own search when
// the stream could not tell that place or cannot go back to it.
int32_t ReadTweaker(std::istream& stream, QM_Tweaker& tweaker, const FileLandmarks& marks) {
    if (!marks.tweakerFound) {
        return tweaker.ReadAfterLabel(stream, false);
    }
    if (marks.afterTweaker != std::istream::pos_type(-1)) {
        stream.clear();
        stream.seekg(marks.afterTweaker);
        if (!stream.fail()) {
            SetLinePosition(marks.linesToTweaker);
            return tweaker.ReadAfterLabel(stream, true);
        }
    }
    return tweaker.Read(stream, nullptr);
}

// A fatal read or write leaves none of its messages behind.
int32_t Fatal(BlockReport& report, uint32_t group) {
    report.Close();
    RemoveMessages(group, 0);
    return kStatusFatal;
}

}  // namespace

int32_t Torvelle::Read(std::istream& stream, StreamContext context) {
    const DocumentMode mode = context.Mode();
    const LinePositionScope lines;
    const uint32_t group = BeginGroup();
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, "Torvelle", -1) == kStatusFatal) {
        RemoveMessages(group, 0);
        return kStatusFatal;
    }
    ClearOverlongLine();
    try {
        if (WithInformation(mode)) {
            const int32_t status = ReadInformationBlock(stream, *this);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
        std::unique_ptr<FileLandmarks> marks;
        if (mode == DocumentMode::kAll) {
            SetTriggerBank(nullptr);
            TriggerMask() = 0;
            std::unique_ptr<QM_TriggerBank> bank(new (std::nothrow) QM_TriggerBank());
            marks.reset(new (std::nothrow) FileLandmarks());
            if (bank == nullptr || marks == nullptr) {
                return Fatal(report, group);
            }
            FindLandmarks(stream, marks.get());
            const int32_t status = bank->ReadFromLines(stream, marks->bank);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
            SetTriggerBank(std::move(bank));
        }
        if (WithTree(mode)) {
            // The tweaks come first: links to them resolve by name while the
            // nodes read their entries.
            Tweaker().Clear();
            int32_t status = marks != nullptr ? ReadTweaker(stream, Tweaker(), *marks)
                                              : Tweaker().Read(stream, nullptr);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
            status = ReadTreeSection(stream, *this, group);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
        if (OverlongLineMet()) {
            const int32_t status = ReportOverlongLine(stream);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
    } catch (...) {
        // Nothing leaves the engine as an exception, whatever the stream does.
        return Fatal(report, group);
    }
    return report.Close();
}

int32_t Torvelle::Write(std::ostream& stream, StreamContext context) {
    const DocumentMode mode = context.Mode();
    const uint32_t group = BeginGroup();
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, "Torvelle", -1) == kStatusFatal) {
        RemoveMessages(group, 0);
        return kStatusFatal;
    }
    try {
        if (WithInformation(mode)) {
            const int32_t status = WriteInformationBlock(stream, *this);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
        if (WithTree(mode)) {
            stream << "\n{\n";
            const int32_t status = WriteTreeSection(stream, *this, group);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
            stream << "}\n";
        }
        if (mode == DocumentMode::kAll && TriggerBank() != nullptr) {
            const int32_t status = TriggerBank()->Write(stream, nullptr);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
        if (WithTree(mode)) {
            const int32_t status = Tweaker().Write(stream, nullptr);
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
        // A stream that could not take the text (a full disk) must not pass
        // for a file written.
        if (stream.fail()) {
            const int32_t status = PostMessage(kCodeWrite, "The stream refused the text");
            if (status == kStatusFatal) {
                return Fatal(report, group);
            }
            report.Count(status);
        }
    } catch (...) {
        return Fatal(report, group);
    }
    return report.Close();
}
