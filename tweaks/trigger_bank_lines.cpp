/*
 * Sorts the lines of one pass over a stream into a header, trigger lines and generator lines, so
 * that a trigger's generator can be found later from memory. Take is shown the lines in stream
 * order and parses those it keeps; a trigger or generator line that does not parse is dropped
 * without a message. GeneratorAfter searches what Take stored and relies on that order.
 */
#include "tweaks/trigger_bank_lines.h"

#include <algorithm>
#include <istream>
#include <string>
#include <string_view>
#include <utility>

#include "fileformat/line_reader.h"
#include "fileformat/number_text.h"
#include "fileformat/text_scan.h"

namespace {

using Numbers = QM_TriggerBank::BlockLines::Numbers;

// The numbers of a "Trigger:" line; false unless all five are there.
bool ScanTriggerLine(const char* line, Numbers* out) {
    // "%*s %d, %u, %u, %f, %f"; a number outside its field is no number.
    TextScan scan(line);
    // The chain stops at the first part that fails, so out may be partly filled when this returns
    // false; Take then drops it.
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

// "Generator %d : %s %s": the trigger index it belongs to, the component
// and the kind word.
bool ScanGeneratorLine(const char* line, int32_t* owner, std::string* component,
                       std::string* kind) {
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

void QM_TriggerBank::BlockLines::Take(std::istream& stream, const char* line,
                                      std::string_view firstWord, int64_t number) {
    // A second header line fails this test, matches neither label below and is ignored, so the
    // first one wins.
    if (!headerFound && firstWord == kBankLabel) {
        headerFound = true;
        header.assign(line);
        return;
    }
    if (firstWord == kTriggerLabel) {
        Numbers trigger;
        if (ScanTriggerLine(line, &trigger)) {
            triggers.push_back({trigger, number, stream.eof()});
        }
        return;
    }
    if (firstWord == kGeneratorWord) {
        int32_t owner = -1;
        Generator generator;
        if (ScanGeneratorLine(line, &owner, &generator.component, &generator.kind)) {
            generator.line = number;
            // tellg gives -1 when it fails, which SeekAfter takes as the sign to count lines
            // instead.
            generator.after = stream.tellg();
            generators[owner].push_back(std::move(generator));
        }
    }
}

const QM_TriggerBank::BlockLines::Generator* QM_TriggerBank::BlockLines::GeneratorAfter(
    int32_t index, int64_t line) const {
    auto found = generators.find(index);
    if (found == generators.end()) {
        return nullptr;
    }
    auto next = std::upper_bound(
        found->second.begin(), found->second.end(), line,
        [](int64_t value, const Generator& generator) { return value < generator.line; });
    return next != found->second.end() ? &*next : nullptr;
}
