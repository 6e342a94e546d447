#pragma once

#include <string>
#include <string_view>
#include <vector>

// The "did you mean" of the renderer's own messages. The texture tool's
// check has one of its own, which the renderer, seeing only the public
// headers, cannot reach; this one judges alike.
namespace host {

// The candidate nearest to word by edit distance (a change of case counts
// half), when it is near enough to be a slip: at most a third of the word's
// length and never more than three edits. "" when none is.
std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace host
