// The "Trigger_Bank:" block: the header with the animation range, the
// "Trigger:" lines found anywhere in the file, and the generator lines that
// belong to them.

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileformat/block_report.h"
#include "fileformat/line_position.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/number_text.h"
#include "fileformat/text_scan.h"
#include "model/builtin_components.h"
#include "model/hookup_server.h"
#include "model/node_table.h"
#include "model/zeph_node.h"
#include "tweaks/trigger_bank.h"
#include "tweaks/trigger_bank_lines.h"

namespace {

constexpr const char* kBankLabel = QM_TriggerBank::BlockLines::kBankLabel;
constexpr const char* kTriggerLabel = QM_TriggerBank::BlockLines::kTriggerLabel;

using Numbers = QM_TriggerBank::BlockLines::Numbers;
using GeneratorLine = QM_TriggerBank::BlockLines::Generator;

// One pass from the top of the stream. Each trigger's look-ahead for its
// generator is answered from what the pass found, so a file of many trigger
// lines is still read in one pass.
void ScanBlockLines(std::istream& stream, QM_TriggerBank::BlockLines* lines) {
    stream.clear();
    stream.seekg(0);
    SetLinePosition(0);
    char line[kLineBufferSize];
    for (int64_t number = 0; ReadLine(stream, line); ++number) {
        lines->Take(stream, line, FirstWord(line), number);
    }
}

// Puts the stream just after the generator's line: at its remembered place,
// or, when the stream cannot tell its place, by counting lines from the top.
bool SeekAfter(std::istream& stream, const GeneratorLine& generator) {
    stream.clear();
    if (generator.after != std::istream::pos_type(-1)) {
        stream.seekg(generator.after);
        SetLinePosition(generator.line + 1);
        return !stream.fail();
    }
    stream.seekg(0);
    SetLinePosition(0);
    char line[kLineBufferSize];
    for (int64_t i = 0; i <= generator.line; ++i) {
        if (!ReadLine(stream, line)) {
            return false;
        }
    }
    return true;
}

// When the generator names the built-in shader, lets a shader read the
// block after its line. The shader only checks the block: it is deleted
// afterwards. Returns the shader's read status, 0 when there is none, 2 when
// the shader could not be kept in its table.
int32_t ReadGenerator(std::istream& stream, const GeneratorLine& generator, int32_t index) {
    HookupServer* made = nullptr;
    if (MakeBuiltinComponent(generator.component.c_str(), generator.kind.c_str(), &made) != 0 ||
        made == nullptr) {
        return 0;  // another component makes nothing
    }
    std::unique_ptr<ZephNode> shader(dynamic_cast<ZephNode*>(made));
    if (shader == nullptr) {
        delete made;
        return 0;
    }
    if (!SeekAfter(stream, generator)) {
        return 0;
    }
    NodeTable table;
    if (!table.Append(shader.get(), index, 0)) {
        return kStatusFatal;
    }
    return static_cast<StreamServer*>(shader.get())->Read(stream, &table);
}

}  // namespace

int32_t QM_TriggerBank::ReadHeader(const BlockLines& lines) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBankLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    if (!lines.headerFound) {
        int32_t posted = kStatusFatal;
        try {
            const std::string text = std::string("Could not find: ") + kBankLabel;
            posted = PostMessageAt(kCodeRead, kLevelWarning, text, text);
        } catch (const std::bad_alloc&) {
        }
        if (posted == kStatusFatal) {
            report.Close();
            return kStatusFatal;
        }
        report.Count(posted);
        return report.Close();
    }
    int32_t first = 0;
    int32_t last = 0;
    TextScan scan(lines.header.c_str());
    if (!(scan.SkipWord() && scan.Int(&first) && scan.Literal(',') && scan.Int(&last))) {
        first = 0;
        last = 0;
    }
    firstFrame_ = static_cast<uint32_t>(first);
    lastFrame_ = static_cast<uint32_t>(last);
    return report.Close();
}

int32_t QM_TriggerBank::ReadTriggers(std::istream& stream, const BlockLines& lines) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kTriggerLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    for (const BlockLines::Trigger& trigger : lines.triggers) {
        const Numbers& numbers = trigger.numbers;
        const QM_Trigger read{numbers.startFrame, numbers.endFrame, numbers.startValue,
                              numbers.endValue};
        if (trigger.last) {
            SetTrigger(numbers.index, read);
            break;
        }
        if (const GeneratorLine* generator = lines.GeneratorAfter(numbers.index, trigger.line)) {
            const int32_t status = ReadGenerator(stream, *generator, numbers.index);
            report.Count(status);
            if (status == kStatusFatal) {
                report.Close();
                return kStatusFatal;
            }
        }
        // Indexes outside 0 to 31 are ignored; a later line for the same
        // index wins.
        SetTrigger(numbers.index, read);
    }
    return report.Close();
}

int32_t QM_TriggerBank::Read(std::istream& stream, StreamContext) {
    BlockLines lines;
    try {
        ScanBlockLines(stream, &lines);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    return ReadFromLines(stream, lines);
}

int32_t QM_TriggerBank::ReadFromLines(std::istream& stream, const BlockLines& lines) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBankLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = kStatusFatal;
    try {
        status = ReadHeader(lines);
        report.Count(status);
        if (status != kStatusFatal) {
            status = ReadTriggers(stream, lines);
            report.Count(status);
        }
    } catch (const std::bad_alloc&) {
        status = kStatusFatal;
    }
    if (status == kStatusFatal) {
        const int32_t group = report.Close();
        if (group != kStatusFatal && group != 0) {
            RemoveMessages(static_cast<uint32_t>(group), 0);
        }
        return kStatusFatal;
    }
    return report.Close();
}

int32_t QM_TriggerBank::Write(std::ostream& stream, StreamContext) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, kBankLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    try {
        std::string text = "\n";
        text += kBankLabel;
        text += ' ' + std::to_string(static_cast<int32_t>(firstFrame_)) + ", " +
                std::to_string(static_cast<int32_t>(lastFrame_)) + "\n\n";
        // The reader takes trigger lines in this form, so a written file
        // keeps its triggers. Triggers as new ones are left out.
        const QM_Trigger fresh;
        for (int32_t i = 0; i < kTriggerCount; ++i) {
            const QM_Trigger& trigger = triggers_[static_cast<size_t>(i)];
            if (trigger == fresh) {
                continue;
            }
            text += kTriggerLabel;
            text += ' ' + std::to_string(i) + ", " + std::to_string(trigger.startFrame) + ", " +
                    std::to_string(trigger.endFrame) + ", " + NumberText(trigger.startValue) +
                    ", " + NumberText(trigger.endValue) + '\n';
        }
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    } catch (const std::bad_alloc&) {
        report.Count(kStatusFatal);
        report.Close();
        return kStatusFatal;
    }
    return report.Close();
}
