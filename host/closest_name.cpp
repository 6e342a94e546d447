#include "host/closest_name.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace host {
namespace {

// A word this long is no slip of a tweak name; its distance is not worth
// a table of its length.
constexpr size_t kLongestWord = 256;

// Edit distance in half steps: a change of case only costs 1, any other
// substitution, insertion, deletion or swap of neighbours 2.
size_t Distance(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    const size_t m = b.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1, 0));
    for (size_t i = 0; i <= n; ++i) {
        d[i][0] = 2 * i;
    }
    for (size_t j = 0; j <= m; ++j) {
        d[0][j] = 2 * j;
    }
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            size_t change = 0;
            if (a[i - 1] != b[j - 1]) {
                change = lower(a[i - 1]) == lower(b[j - 1]) ? 1 : 2;
            }
            size_t best = std::min({d[i - 1][j] + 2, d[i][j - 1] + 2, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, d[i - 2][j - 2] + 2);
            }
            d[i][j] = best;
        }
    }
    return d[n][m];
}

}  // namespace

std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates) {
    if (word.size() > kLongestWord) {
        return {};
    }
    const size_t limit = 2 * std::min<size_t>(3, std::max<size_t>(1, word.size() / 3));
    size_t best = std::numeric_limits<size_t>::max();
    std::string found;
    for (const std::string& candidate : candidates) {
        if (candidate == word || candidate.size() > kLongestWord) {
            continue;
        }
        const size_t distance = Distance(word, candidate);
        if (distance <= limit && distance < best) {
            best = distance;
            found = candidate;
        }
    }
    return found;
}

}  // namespace host
