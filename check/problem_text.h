#pragma once

#include <string>

#include "check/problem.h"

namespace check {

// "FILE:LINE: error: MESSAGE" (or "FILE: warning: MESSAGE" without a line),
// the form editors and CI annotate; no line feed.
std::string ProblemLine(const std::string& file, const Problem& problem);

// One problem as a JSON object: file, line (null without one), severity
// ("error" or "warning") and message.
std::string ProblemJson(const std::string& file, const Problem& problem);

}  // namespace check
