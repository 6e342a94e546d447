#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tweaks/trigger_bank.h"

// What one pass over a stream from its top finds for the "Trigger_Bank:"
// block: the first header line, the trigger lines in order and the
// generator lines by trigger index. A reader that passes over the file once
// for several blocks shows every line to Take and reads the bank with
// QM_TriggerBank::ReadFromLines afterwards.
struct QM_TriggerBank::BlockLines {
    // The first words of the lines the pass keeps.
    static constexpr const char* kBankLabel = "Trigger_Bank:";
    static constexpr const char* kTriggerLabel = "Trigger:";
    static constexpr const char* kGeneratorWord = "Generator";

    // A "Trigger:" line with all five numbers.
    struct Numbers {
        int32_t index = 0;
        uint32_t startFrame = 0;
        uint32_t endFrame = 0;
        float startValue = 0.0f;
        float endValue = 0.0f;
    };
    struct Trigger {
        Numbers numbers;
        int64_t line;
        bool last;  // the stream's last line: no generator can follow
    };
    // A generator line with the component and the kind word it names.
    struct Generator {
        int64_t line = 0;  // its number in the stream, from 0
        std::istream::pos_type after = std::istream::pos_type(-1);
        std::string component;
        std::string kind;
    };

    bool headerFound = false;
    std::string header;
    std::vector<Trigger> triggers;
    std::unordered_map<int32_t, std::vector<Generator>> generators;

    // The line read last from stream (which stands just after it), its
    // number from 0 and its first word (FirstWord of line).
    void Take(std::istream& stream, const char* line, std::string_view firstWord, int64_t number);

    // The first generator line of that index after the given line, or none.
    const Generator* GeneratorAfter(int32_t index, int64_t line) const;
};
