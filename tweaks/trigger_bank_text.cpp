// The "Trigger_Bank:" block: the header with the animation range, the
// "Trigger:" lines found anywhere in the file, and the generator lines that
// belong to them.

#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "fileformat/block_report.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/number_text.h"
#include "fileformat/text_scan.h"
#include "model/hookup_server.h"
#include "model/node_table.h"
#include "model/zeph_node.h"
#include "shader/builtin_factory.h"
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
    return scan.SkipWord() && scan.Int(&out->index) && scan.Literal(',') &&
           scan.Unsigned(&out->startFrame) && scan.Literal(',') && scan.Unsigned(&out->endFrame) &&
           scan.Literal(',') && scan.Float(&out->startValue) && scan.Literal(',') &&
           scan.Float(&out->endValue);
}

// Reads on from the stream's position to the first generator line of that
// trigger index and, when it names the built-in shader, lets a shader read
// the block after it. The shader only checks the block: it is deleted
// afterwards. Returns the shader's read status, 0 when there is none, 2 when
// the shader could not be kept in its table.
int32_t ReadGenerator(std::istream& stream, int32_t index) {
    char line[kLineBufferSize];
    char component[kLineBufferSize];
    char kind[kLineBufferSize];
    while (ReadLine(stream, line)) {
        if (!FirstWordIs(line, kGeneratorWord)) {
            continue;
        }
        // "%*s %d : %s %s"
        int32_t owner = -1;
        TextScan scan(line);
        const bool parts = scan.SkipWord() && scan.Int(&owner) && (scan.Space(), true) &&
                           scan.Literal(':') && scan.Word(component, kLineBufferSize) &&
                           scan.Word(kind, kLineBufferSize);
        if (!parts || owner != index) {
            continue;
        }
        HookupServer* made = nullptr;
        if (CreateBuiltinComponent(component, kind, &made) != 0 || made == nullptr) {
            return 0;  // another component makes nothing
        }
        std::unique_ptr<ZephNode> shader(dynamic_cast<ZephNode*>(made));
        if (shader == nullptr) {
            delete made;
            return 0;
        }
        NodeTable table;
        if (!table.Append(shader.get(), index, 0)) {
            return kStatusFatal;
        }
        return static_cast<StreamServer*>(shader.get())->Read(stream, &table);
    }
    return 0;
}

}  // namespace

int32_t QM_TriggerBank::ReadHeader(std::istream& stream) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBankLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    char* line = nullptr;
    const int32_t found = FindKeyword(stream, &line, kBankLabel, kLevelWarning);
    if (found == kStatusFatal) {
        report.Close();
        return kStatusFatal;
    }
    report.Count(found);
    if (found == 0) {
        int32_t first = 0;
        int32_t last = 0;
        TextScan scan(line);
        if (!(scan.SkipWord() && scan.Int(&first) && scan.Literal(',') && scan.Int(&last))) {
            first = 0;
            last = 0;
        }
        firstFrame_ = static_cast<uint32_t>(first);
        lastFrame_ = static_cast<uint32_t>(last);
    }
    return report.Close();
}

int32_t QM_TriggerBank::ReadTriggers(std::istream& stream) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kTriggerLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    stream.clear();
    stream.seekg(0);
    char line[kLineBufferSize];
    while (ReadLine(stream, line)) {
        TriggerLine trigger;
        if (!ScanTriggerLine(line, &trigger)) {
            continue;  // not a trigger, or one short of its numbers
        }
        const QM_Trigger read{trigger.startFrame, trigger.endFrame, trigger.startValue,
                              trigger.endValue};
        if (stream.eof()) {
            SetTrigger(trigger.index, read);  // the last line: no generator can follow
            break;
        }
        const std::istream::pos_type resume = stream.tellg();
        const int32_t status = ReadGenerator(stream, trigger.index);
        report.Count(status);
        if (status == kStatusFatal) {
            report.Close();
            return kStatusFatal;
        }
        stream.clear();
        stream.seekg(resume);
        // Indexes outside 0 to 31 are ignored; a later line for the same
        // index wins.
        SetTrigger(trigger.index, read);
    }
    return report.Close();
}

int32_t QM_TriggerBank::Read(std::istream& stream, void*) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, kBankLabel, -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = ReadHeader(stream);
    report.Count(status);
    if (status != kStatusFatal) {
        status = ReadTriggers(stream);
        report.Count(status);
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

int32_t QM_TriggerBank::Write(std::ostream& stream, void*) {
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
