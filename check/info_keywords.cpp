/*
 * Warns about lines before the tree whose first word is not one of a fixed list of keywords, with
 * the closest keyword as a suggestion.
 */
#include "check/info_keywords.h"

#include <string>
#include <vector>

#include "check/closest_name.h"

namespace check {

void CheckInformationKeywords(const TextureText& text, Problems* problems) {
    static const std::vector<std::string> kKeywords = {
        "Torvelle", "Version:",    "Modified:",     "Author:",
        "//",       "Pref_Map:",   "Rep_Frame:",    "Search:",
        "Type:",    "Source:",     "Aspect_Width:", "Aspect_Height:",
        "Scale:",   "Unit_Scale:", "Heading:",      "Pitch:"};
    // The bound is exclusive: the line that opens the tree is not checked. A text without a tree
    // is checked to its last line, hence the count plus one.
    const int64_t end =
        text.TreeOpenLine() != 0 ? text.TreeOpenLine() : static_cast<int64_t>(text.LineCount()) + 1;
    for (int64_t n = 1; n < end; ++n) {
        const std::string word(FirstWordOf(text.Line(n)));
        if (word.empty()) {
            continue;
        }
        bool known = false;
        for (const std::string& keyword : kKeywords) {
            // Words are compared whole and with case, colon included, so "scale:" and "Scale" are
            // both reported.
            known = known || word == keyword;
        }
        if (!known) {
            problems->push_back({n, Severity::kWarning,
                                 "unknown information keyword \"" + word +
                                     "\"; the line is ignored" + DidYouMean(word, kKeywords)});
        }
    }
}

}  // namespace check
