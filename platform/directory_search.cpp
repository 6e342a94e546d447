/*
 * Lists the plain names in one directory that fit a wildcard pattern. FindFiles walks the entries
 * without recursion, passes each name that is not a directory's to MatchesPattern, and sorts the
 * result, since directory order is unspecified.
 */
#include "platform/directory_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one back-track point: linear in practice
    // and never recursive, whatever the pattern.
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // For "abab" against "*ab", the pattern runs out at n = 2, retries from n = 1, fails
            // on 'b', then matches from n = 2.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::string> FindFiles(const std::string& directory, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    if (error) {
        return names;
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            break;
        }
        std::error_code statError;
        // This follows links, so a link to a directory is skipped, while a dangling link is
        // listed.
        if (it->is_directory(statError)) {
            continue;
        }
        std::string name = it->path().filename().string();
        if (MatchesPattern(name, pattern)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
