#pragma once

#include <string>
#include <string_view>
#include <vector>

// Listing a directory the way FindFirstFileA/FindNextFileA do for a pattern
// such as "*.dll".
namespace platform {

// Bare names of the entries of directory (a host path) that are not
// directories and whose names match pattern, sorted by byte value. The
// pattern knows "*" (any run of characters, also none) and "?" (exactly one
// character) and is matched without regard to ASCII letter case, as on
// Windows. A missing or unreadable directory gives an empty list.
std::vector<std::string> FindFiles(const std::string& directory, const std::string& pattern);

// The pattern match used by FindFiles, for callers that filter names
// themselves.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace platform
