#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace check {

// The candidate nearest to word by edit distance (case counts half), when it
// is near enough to be a likely slip: at most a third of the word's length
// and never more than three edits. "" when none is.
std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates);

// " (did you mean NAME?)", or "" when no candidate is close.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace check
