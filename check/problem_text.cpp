/*
 * Turns one Problem into text in two forms, a plain line and a JSON object. Both take the severity
 * word from SeverityWord and both treat a line number of zero or less as no line.
 */
#include "check/problem_text.h"

#include "check/json_text.h"

namespace check {
namespace {

const char* SeverityWord(Severity severity) {
    // Severity has two values, so whatever is not an error reads as a warning; a third value would
    // need its own word here.
    return severity == Severity::kError ? "error" : "warning";
}

}  // namespace

std::string ProblemLine(const std::string& file, const Problem& problem) {
    std::string text = file;
    if (problem.line > 0) {
        text += ":" + std::to_string(problem.line);
    }
    return text + ": " + SeverityWord(problem.severity) + ": " + problem.message;
}

std::string ProblemJson(const std::string& file, const Problem& problem) {
    // File and message go through JsonString, which supplies their quotes, while the severity word
    // is quoted by hand because it is one of two fixed words.
    return "{\"file\": " + JsonString(file) + ", \"line\": " +
           (problem.line > 0 ? std::to_string(problem.line) : std::string("null")) +
           ", \"severity\": \"" + SeverityWord(problem.severity) +
           "\", \"message\": " + JsonString(problem.message) + "}";
}

}  // namespace check
