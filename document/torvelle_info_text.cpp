// The information block at the top of a document file: name, version,
// author, comment and view settings. Every keyword is searched from the top
// of the file, so the lines may stand in any order.

#include <array>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/torvelle.h"
#include "document/torvelle_text.h"
#include "fileformat/block_report.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/number_text.h"
#include "fileformat/text_scan.h"
#include "model/texture_kind.h"

namespace {

constexpr const char* kCurrentVersion = "2.50";

// A comment line holds at most this many columns before it wraps.
constexpr size_t kCommentColumns = 65;
// A word longer than this is spread over several lines, so that no written
// line exceeds what a reader takes.
constexpr size_t kCommentChunk = 1000;
// The longest text a single-line keyword writes after itself.
constexpr size_t kLineTextRoom = kLineBufferSize - 32;

constexpr std::array<const char*, 5> kPrefMapWords = {"Frame", "Planar", "Spherical", "Cylindrical",
                                                      "Cubic"};
constexpr const std::array<const char*, 5>& kTypeWords = kTextureKindWords;
constexpr std::array<const char*, 6> kSourceWords = {"UNKNOWN",   "TORVELLE", "TEXTURE",
                                                     "GENERATOR", "TRIGGER",  "SHADER"};
constexpr std::array<const char*, 7> kUnitScaleWords = {
    "Inches", "Feet", "Miles", "Millimeters", "Centimeters", "Meters", "Kilometers"};

std::string_view FirstWordOf(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsLineSpace(text[begin])) {
        ++begin;
    }
    size_t end = begin;
    while (end < text.size() && !IsLineSpace(text[end])) {
        ++end;
    }
    return text.substr(begin, end - begin);
}

// The text after the line's first word, up to its first character outside
// 32..254. With skipSpace the white space after the word is passed over
// first (a tab or carriage return there is white space, not an end).
std::string_view RestOfLine(const char* line, bool skipSpace) {
    const char* p = SkipSpace(line);
    while (*p != '\0' && !IsLineSpace(*p)) {
        ++p;
    }
    if (skipSpace) {
        p = SkipSpace(p);
    }
    const char* end = p;
    while (*end != '\0' && InTextRange(*end)) {
        ++end;
    }
    return std::string_view(p, static_cast<size_t>(end - p));
}

std::string_view TrimTrailing(std::string_view text) {
    while (!text.empty() && IsLineSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The word after the line's first word.
std::string_view SecondWord(const char* line) {
    const char* p = SkipSpace(line);
    while (*p != '\0' && !IsLineSpace(*p)) {
        ++p;
    }
    return FirstWord(p);
}

// The integer after the line's first word, saturated to the 32-bit range.
bool ScanWholeNumber(const char* line, int32_t* value) {
    const char* p = SkipSpace(line);
    while (*p != '\0' && !IsLineSpace(*p)) {
        ++p;
    }
    p = SkipSpace(p);
    if (*p == '+' || *p == '-') {
        if (!(p[1] >= '0' && p[1] <= '9')) {
            return false;
        }
    } else if (!(*p >= '0' && *p <= '9')) {
        return false;
    }
    const long long number = std::strtoll(p, nullptr, 10);
    constexpr long long kMin = std::numeric_limits<int32_t>::min();
    constexpr long long kMax = std::numeric_limits<int32_t>::max();
    *value = static_cast<int32_t>(number < kMin ? kMin : (number > kMax ? kMax : number));
    return true;
}

// The decimal number after the line's first word; a value that is not
// finite counts as none, so no NaN or infinity is ever stored.
bool ScanDecimal(const char* line, float* value) {
    float number = 0.0f;
    TextScan scan(line);
    if (!scan.SkipWord() || !scan.Float(&number)) {
        return false;
    }
    // Kept as it is written back, with six digits.
    *value = AsWritten(number);
    return true;
}

int32_t WordIndex(std::string_view word, const char* const* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (word == words[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

template <size_t N>
int32_t WordIndex(std::string_view word, const std::array<const char*, N>& words) {
    return WordIndex(word, words.data(), N);
}

// What a single-line keyword can carry back: the text up to its first
// character outside 32..254 and no longer than a line holds.
std::string_view LineText(const std::optional<std::string>& text) {
    if (!text) {
        return {};
    }
    size_t end = 0;
    while (end < text->size() && end < kLineTextRoom && InTextRange((*text)[end])) {
        ++end;
    }
    return std::string_view(*text).substr(0, end);
}

template <size_t N>
const char* WordOf(int32_t value, const std::array<const char*, N>& words, int32_t other) {
    const int32_t index = value >= 0 && static_cast<size_t>(value) < N ? value : other;
    return words[static_cast<size_t>(index)];
}

// The keyword search of the information block: each keyword is searched
// from where the last one was found, until a fatal status, after which
// nothing more is searched.
class KeywordSearch {
  public:
    KeywordSearch(std::istream& stream, BlockReport& report) : stream_(stream), report_(report) {}

    // The line of the keyword; none when it is not in the file.
    const char* Find(const char* keyword, int32_t level) {
        if (fatal_ != 0) {
            return nullptr;
        }
        const int32_t status = FindKeyword(stream_, &line_, keyword, level);
        if (status == kStatusFatal) {
            fatal_ = kStatusFatal;
        }
        report_.Count(status);
        return status == 0 ? line_ : nullptr;
    }

    // A text that is absent when the line holds nothing after its keyword.
    void OptionalText(const char* keyword, std::optional<std::string>* text) {
        if (const char* found = Find(keyword, kLevelWarning)) {
            const std::string_view rest = TrimTrailing(RestOfLine(found, true));
            if (!rest.empty()) {
                *text = std::string(rest);
            }
        }
    }
    void WholeNumber(const char* keyword, int32_t* value, int32_t none) {
        if (const char* found = Find(keyword, kLevelWarning)) {
            if (!ScanWholeNumber(found, value)) {
                *value = none;
            }
        }
    }
    void Decimal(const char* keyword, float* value, float none) {
        if (const char* found = Find(keyword, kLevelWarning)) {
            if (!ScanDecimal(found, value)) {
                *value = none;
            }
        }
    }
    // The "//" lines that follow the one found, each with its rest.
    void Comment(const char* found, std::optional<std::string>* text) {
        const std::string_view first = RestOfLine(found, true);
        std::string comment = first.empty() ? std::string("\r\n") : std::string(first);
        // The search left the stream just after the first comment line.
        while (ReadLine(stream_, line_) && FirstWordIs(line_, "//")) {
            const std::string_view rest = RestOfLine(line_, true);
            comment.append(rest.empty() ? std::string_view("\r\n") : rest);
        }
        *text = std::move(comment);
    }
    int32_t Fatal() const { return fatal_; }

  private:
    std::istream& stream_;
    BlockReport& report_;
    char* line_ = nullptr;
    int32_t fatal_ = 0;
};

// The name, version, dates, author and comment.
void ReadHeaderKeywords(KeywordSearch& search, TorvelleInfo& info) {
    if (const char* found = search.Find("Torvelle", kLevelError)) {
        const std::string_view rest = TrimTrailing(RestOfLine(found, true));
        info.name = rest.empty() ? std::string("Unnamed") : std::string(rest);
    }
    if (const char* found = search.Find("Version:", kLevelWarning)) {
        const std::string_view rest = TrimTrailing(RestOfLine(found, true));
        info.version = rest.empty() ? std::string(kCurrentVersion) : std::string(rest);
    } else {
        info.version = std::string(kCurrentVersion);
    }
    search.OptionalText("Modified:", &info.modified);
    search.OptionalText("Author:", &info.author);
    if (const char* found = search.Find("//", kLevelWarning)) {
        search.Comment(found, &info.comment);
    }
}

// A word of a table as the second word of the line; fallback when it is not
// in the table.
template <size_t N>
void WordSetting(KeywordSearch& search, const char* keyword,
                 const std::array<const char*, N>& words, int32_t fallback, int32_t* value) {
    if (const char* found = search.Find(keyword, kLevelWarning)) {
        *value = fallback;
        const int32_t index = WordIndex(SecondWord(found), words);
        if (index >= 0) {
            *value = index;
        }
    }
}

// The settings after the comment, in the order the file holds them.
void ReadSettingKeywords(KeywordSearch& search, TorvelleInfo& info) {
    WordSetting(search, "Pref_Map:", kPrefMapWords, TorvelleInfo::kPlanar, &info.preferredMapping);
    search.WholeNumber("Rep_Frame:", &info.repeatFrame, 0);
    if (const char* found = search.Find("Search:", kLevelWarning)) {
        const std::string_view rest = RestOfLine(found, false);
        if (!rest.empty()) {
            info.search = std::string(rest);
        }
    }
    if (const char* found = search.Find("Type:", kLevelWarning)) {
        const int32_t index = WordIndex(FirstWordOf(RestOfLine(found, false)), kTypeWords);
        if (index > 0) {
            info.type = index;
        }
    }
    if (const char* found = search.Find("Source:", kLevelWarning)) {
        const int32_t index = WordIndex(FirstWordOf(RestOfLine(found, false)), kSourceWords);
        if (index > 0) {
            info.source = index;
        }
    }
    search.WholeNumber("Aspect_Width:", &info.aspectWidth, 10);
    search.WholeNumber("Aspect_Height:", &info.aspectHeight, 10);
    search.Decimal("Scale:", &info.scale, 1.0f);
    WordSetting(search, "Unit_Scale:", kUnitScaleWords, TorvelleInfo::kInches, &info.unitScale);
    search.Decimal("Heading:", &info.heading, 0.0f);
    search.Decimal("Pitch:", &info.pitch, 0.0f);
}

// Reads the keywords of the block into info. Returns the block's status
// without closing the scope.
int32_t ReadKeywords(std::istream& stream, TorvelleInfo& info, BlockReport& report) {
    KeywordSearch search(stream, report);
    ReadHeaderKeywords(search, info);
    ReadSettingKeywords(search, info);
    return search.Fatal();
}

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

// The comment's lines, each without its "// ". The reader joins text lines
// as they stand and turns every empty line into one break, so a line is
// started only for text that follows: a break at the end then leaves no
// empty line behind it to read as one more.
class CommentLines {
  public:
    void Word(std::string_view word, bool spaceAfter) {
        count_ += word.size() + 1;
        if (count_ > kCommentColumns && !current_.empty()) {
            EndLine();
            count_ = word.size() + 1;
        }
        // A word too long for one line is spread over several.
        while (word.size() > kCommentChunk) {
            current_.append(word.substr(0, kCommentChunk));
            EndLine();
            word.remove_prefix(kCommentChunk);
            count_ = word.size() + 1;
        }
        current_.append(word);
        if (spaceAfter) {
            current_.push_back(' ');
        }
    }
    void Break() {
        if (!current_.empty()) {
            EndLine();
        }
        lines_.emplace_back();
        count_ = 0;
    }
    std::vector<std::string> Finish() {
        if (!current_.empty() || lines_.empty()) {
            EndLine();
        }
        return std::move(lines_);
    }

  private:
    void EndLine() {
        lines_.push_back(std::move(current_));
        current_.clear();
    }

    std::vector<std::string> lines_;
    std::string current_;
    size_t count_ = 0;
};

}  // namespace

int32_t NodeKindType(std::string_view word) {
    if (word == "Color") {
        return KVE_COLOR;
    }
    if (word == "Percent" || word == "Function") {
        return KVE_PERCENT;
    }
    if (word == "Bump") {
        return KVE_BUMP;
    }
    return KVE_NONE;
}

std::string ModifiedDate(std::time_t time) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return std::string();
    }
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return std::string(text, length);
}

void WriteCommentLines(std::ostream& stream, std::string_view comment) {
    CommentLines lines;
    size_t position = 0;
    while (position < comment.size()) {
        const char c = comment[position];
        if (c == ' ') {
            ++position;
        } else if (IsBreak(c)) {
            // "\r\n", as the reader makes it, or either alone.
            position +=
                c == '\r' && position + 1 < comment.size() && comment[position + 1] == '\n' ? 2 : 1;
            lines.Break();
        } else {
            size_t end = position;
            while (end < comment.size() && comment[end] != ' ' && !IsBreak(comment[end])) {
                ++end;
            }
            // A word right before a break keeps no space, as it was read.
            lines.Word(comment.substr(position, end - position),
                       end == comment.size() || comment[end] == ' ');
            position = end;
        }
    }
    for (const std::string& line : lines.Finish()) {
        stream << "// " << line << '\n';
    }
    stream << '\n';
}

int32_t ReadInformationBlock(std::istream& stream, Torvelle& document) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, &document, "Information", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = 0;
    try {
        TorvelleInfo& info = document.Info();
        info.ReleaseTexts();
        status = ReadKeywords(stream, info, report);
    } catch (const std::bad_alloc&) {
        status = kStatusFatal;
    }
    const int32_t closed = report.Close();
    return status == kStatusFatal ? kStatusFatal : closed;
}

int32_t WriteInformationBlock(std::ostream& stream, Torvelle& document) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, &document, "Torvelle", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = 0;
    try {
        TorvelleInfo& info = document.Info();
        const std::string_view name = LineText(info.name);
        stream << "Torvelle " << (name.empty() ? std::string_view("Unnamed") : name) << "\n\n";
        stream << "Version: " << kCurrentVersion << '\n';
        stream << "Modified: " << ModifiedDate(std::time(nullptr)) << '\n';
        stream << "Author: " << LineText(info.author) << "\n\n";
        // An absent comment is written as the text a new document holds, in
        // the same wrapped form, so that it reads back and writes again
        // unchanged.
        WriteCommentLines(stream, info.comment && !info.comment->empty()
                                      ? std::string_view(*info.comment)
                                      : std::string_view("No Comment"));
        stream << "Pref_Map: " << WordOf(info.preferredMapping, kPrefMapWords, 1) << '\n';
        stream << "Rep_Frame: " << std::to_string(info.repeatFrame) << '\n';
        if (const std::string_view search = LineText(info.search); !search.empty()) {
            // A text read from a file starts with the white space after the
            // keyword; any other needs one, or the line would not match it.
            stream << "Search:" << (search.front() == ' ' ? "" : " ") << search << '\n';
        }
        if (ZephNode* root = document.FindRoot()) {
            info.type = root->Type();
            info.source = root->Source();
        }
        stream << "Type: " << WordOf(info.type, kTypeWords, 0) << '\n';
        stream << "Source: " << WordOf(info.source, kSourceWords, 0) << '\n';
        stream << "Aspect_Width: " << std::to_string(info.aspectWidth) << '\n';
        stream << "Aspect_Height: " << std::to_string(info.aspectHeight) << '\n';
        stream << "Scale: " << NumberText(info.scale) << '\n';
        // Above the table, and below it, the nearest word.
        const int32_t unit = info.unitScale < 0 ? 0 : info.unitScale;
        stream << "Unit_Scale: " << WordOf(unit, kUnitScaleWords, TorvelleInfo::kKilometers)
               << '\n';
        stream << "Heading: " << NumberText(info.heading) << '\n';
        stream << "Pitch: " << NumberText(info.pitch) << '\n';
    } catch (const std::bad_alloc&) {
        status = kStatusFatal;
    }
    const int32_t closed = report.Close();
    return status == kStatusFatal ? kStatusFatal : closed;
}
