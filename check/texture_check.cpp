/*
 * Loads a texture, then runs the text and graph checks over the result, gathering everything into
 * one list of problems ordered by line. The checks share that list and run in a fixed order, some
 * adding to it and the advice step rewriting what the reader recorded. Two small counters split a
 * list into errors and warnings.
 */
#include "check/texture_check.h"

#include <algorithm>
#include <new>

#include "check/control_lines.h"
#include "check/finite_values.h"
#include "check/graph_checks.h"
#include "check/info_keywords.h"
#include "check/reader_advice.h"
#include "check/texture_text.h"

namespace check {

TextureCheck CheckTexture(const std::string& path, LoadedTexture* texture) {
    TextureCheck result;
    LoadedTexture loaded = LoadTexture(path);
    result.loaded = loaded.loaded;
    // A copy, so the texture handed back to the caller keeps the reader's own records.
    result.problems = loaded.problems;
    // A document can exist even though loading failed, and its text is still checked then.
    if (loaded.document != nullptr) {
        try {
            if (const std::optional<TextureText> text = TextureText::Read(path)) {
                CheckInformationKeywords(*text, &result.problems);
                PlaceLinkRefusals(*loaded.document, *text, &result.problems);
                AdviseReaderProblems(*loaded.document, *text, &result.problems);
                CheckControlLines(*loaded.document, *text, &result.problems);
                CheckGraph(*loaded.document, *text, &result.problems);
                // Evaluating a loop would not end: only a graph the reader
                // accepted is evaluated.
                if (loaded.loaded) {
                    CheckFiniteValues(*loaded.document, *text, &result.problems);
                }
            }
        } catch (const std::bad_alloc&) {
            result.problems.push_back({0, Severity::kError, "Out of memory while checking"});
        }
    }
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    if (texture != nullptr) {
        *texture = std::move(loaded);
    }
    return result;
}

size_t CountErrors(const Problems& problems) {
    return static_cast<size_t>(std::count_if(problems.begin(), problems.end(), IsError));
}

size_t CountWarnings(const Problems& problems) {
    // Works by subtraction because a problem has one of just two severities; a third would be
    // counted as a warning.
    return problems.size() - CountErrors(problems);
}

}  // namespace check
