#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace check {

enum class Severity { kError, kWarning };

// One thing wrong with a texture file: where (line 0 when it is about the
// file as a whole) and what, in words a user can act on.
struct Problem {
    int64_t line = 0;
    Severity severity = Severity::kError;
    std::string message;

    friend bool operator==(const Problem&, const Problem&) = default;
};

using Problems = std::vector<Problem>;

inline bool IsError(const Problem& problem) {
    return problem.severity == Severity::kError;
}

}  // namespace check
