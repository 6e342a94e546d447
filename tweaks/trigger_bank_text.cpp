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

namespace {

constexpr const char* kBankLabel = "Trigger_Bank:";
constexpr const char* kTriggerLabel = "Trigger:";
constexpr const char* kGeneratorWord = "Generator";

struct TriggerLine {
    int32_t index = 0;
    uint32_t startFrame = 0;
    uint32_t endFrame = 0;
    float startValue = 0.0f;
    float endValue = 0.0f;
};

// A "Trigger:" line with all five numbers.
bool ScanTriggerLine(const char* line, TriggerLine* out) {
    if (!FirstWordIs(line, kTriggerLabel)) {
        return false;
    }
    // "%*s %d, %u, %u, %f, %f"; a number outside its field is no number.
    TextScan scan(line);
    if (!(scan.SkipWord() && scan.Int(&out->index) && scan.Literal(',') &&
          scan.Unsigned(&out->startFrame) && scan.Literal(',') && scan.Unsigned(&out->endFrame) &&
          scan.Literal(',') && scan.Float(&out->startValue) && scan.Literal(',') &&
          scan.Float(&out->endValue))) {
        return false;
    }
    // Kept as they are written back, with six digits.
    out->startValue = AsWritten(out->startValue);
    out->endValue = AsWritten(out->endValue);
    return true;
}

// A generator line with its three parts: the trigger index it belongs to,
// the component and the kind word.
struct GeneratorLine {
    int64_t line = 0;  // its number in the stream, from 0
    std::istream::pos_type after = std::istream::pos_type(-1);
    std::string component;
    std::string kind;
};

// "Generator %d : %s %s".
bool ScanGeneratorLine(const char* line, int32_t* owner, std::string* component,
                       std::string* kind) {
    if (!FirstWordIs(line, kGeneratorWord)) {
        return false;
    }
    char componentWord[kLineBufferSize];
    char kindWord[kLineBufferSize];
    TextScan scan(line);
    if (!scan.SkipWord() || !scan.Int(owner)) {
        return false;
    }
    scan.Space();
    if (!scan.Literal(':') || !scan.Word(componentWord, sizeof componentWord) ||
        !scan.Word(kindWord, sizeof kindWord)) {
        return false;
    }
    component->assign(componentWord);
    kind->assign(kindWord);
    return true;
}

}  // namespace

// What one pass over the stream finds for the block: the first header line,
// the trigger lines in order and the generator lines by trigger index.
struct QM_TriggerBank::BlockLines {
    bool headerFound = false;
    std::string header;
    struct Trigger {
        TriggerLine numbers;
        int64_t line;
        bool last;  // the stream's last line: no generator can follow
    };
    std::vector<Trigger> triggers;
    std::unordered_map<int32_t, std::vector<GeneratorLine>> generators;

    // The first generator line of that index after the given line, or none.
    const GeneratorLine* GeneratorAfter(int32_t index, int64_t line) const {
        auto found = generators.find(index);
        if (found == generators.end()) {
            return nullptr;
        }
        auto next = std::upper_bound(
            found->second.begin(), found->second.end(), line,
            [](int64_t value, const GeneratorLine& generator) { return value < generator.line; });
        return next != found->second.end() ? &*next : nullptr;
    }
};

namespace {

// One pass from the top of the stream. Each trigger's look-ahead for its
// generator is answered from what the pass found, so a file of many trigger
// lines is still read in one pass.
void ScanBlockLines(std::istream& stream, QM_TriggerBank::BlockLines* lines) {
    stream.clear();
    stream.seekg(0);
    SetLinePosition(0);
    char line[kLineBufferSize];
    int64_t number = 0;
    for (; ReadLine(stream, line); ++number) {
        if (!lines->headerFound && FirstWordIs(line, kBankLabel)) {
            lines->headerFound = true;
            lines->header.assign(line);
            continue;
        }
        TriggerLine trigger;
        if (ScanTriggerLine(line, &trigger)) {
            lines->triggers.push_back({trigger, number, stream.eof()});
            continue;
        }
        int32_t owner = -1;
        GeneratorLine generator;
        if (ScanGeneratorLine(line, &owner, &generator.component, &generator.kind)) {
            generator.line = number;
            generator.after = stream.tellg();
            lines->generators[owner].push_back(std::move(generator));
        }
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
        const TriggerLine& numbers = trigger.numbers;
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
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBankLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = kStatusFatal;
    try {
        BlockLines lines;
        ScanBlockLines(stream, &lines);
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
