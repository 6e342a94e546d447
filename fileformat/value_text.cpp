/*
 * Turns single control values into lines of a texture file and back. A writer builds its line in a
 * ValueLine, label first and then the value, and sends it to the stream in one write. A reader
 * lets MatchWord check the control's name, scans the value with a TextScan, and then stores it or
 * posts a problem; the matched:: versions start after the name check. Each value has a writer and
 * a reader that rely on the same words and number form, so a change to one side has to be made on
 * the other as well.
 */
#include "fileformat/value_text.h"

#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/number_text.h"
#include "fileformat/text_scan.h"

namespace {

// Limits for the whole detail of a problem, the name and the expected words included. Truth words
// use the shorter one, the other word readers the longer one.
constexpr size_t kNumberDetailLength = 100;
constexpr size_t kWordDetailLength = 200;

// Words are scanned into a buffer as large as a line, so no word can overrun
// it; the room of the form is checked afterwards.
constexpr size_t kWordBufferSize = kLineBufferSize;

struct WordEntry {
    const char* word;
    int32_t value;
};

constexpr WordEntry kTruthWords[] = {{"TRUE", 1}, {"FALSE", 0}};
// SamplingWord spells these words again without the table, and EndModeWord does the same for
// kEndModeWords. The numbers must agree on both sides: 1 is written as RECENTER and has to read
// back as 1.
constexpr WordEntry kSamplingWords[] = {{"NONE", 0}, {"RECENTER", 1}, {"SSAMPLE", 2}};
// The position of an entry has to equal its value, because MappingWord uses the value as the
// index. CYLINDRICAL_2D has 14 characters, so these words need kLongWordRoom (19); under
// kShortWordRoom (11) it could not match.
constexpr WordEntry kMappingWords[] = {
    {"PLANAR_2D", 0}, {"CYLINDRICAL_2D", 1}, {"SPHERICAL_2D", 2},
    {"PLANAR_3D", 3}, {"CYLINDRICAL_3D", 4}, {"SPHERICAL_3D", 5},
};
constexpr WordEntry kEndModeWords[] = {{"HOLD", 0}, {"REPEAT", 1}, {"MIRROR", 2}};

// Stores the number of the entry that equals word, and leaves *value alone when there is none. The
// comparison is exact and minds the case: "TRUE" gives 1, "true" gives no match.
template <size_t N>
bool FindWord(const char* word, size_t room, const WordEntry (&table)[N], int32_t* value) {
    if (std::strlen(word) > room) {
        return false;
    }
    for (const WordEntry& entry : table) {
        if (std::strcmp(word, entry.word) == 0) {
            *value = entry.value;
            return true;
        }
    }
    return false;
}

template <size_t N>
std::string ExpectingWords(const WordEntry (&table)[N]) {
    // For kTruthWords this builds ", Expecting: TRUE/FALSE, Found: "; the caller adds the word
    // from the line behind it.
    std::string text(", Expecting: ");
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) {
            text.push_back('/');
        }
        text.append(table[i].word);
    }
    text.append(", Found: ");
    return text;
}

// "<first word of name><suffix><found>" cut to length, posted at level 2.
int32_t PostValueError(const char* name, std::string_view suffix, std::string_view found,
                       size_t length) {
    try {
        std::string detail(FirstWord(name));
        detail.append(suffix);
        detail.append(found);
        // The found word stands last, so it is what a cut shortens first; it can be nearly as long
        // as a line. With a four-letter first word and the truth table, 36 characters come before
        // it, which leaves 64 of the 100 for the word.
        if (detail.size() > length) {
            detail.resize(length);
        }
        return PostMessage(kCodeRead, detail);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}

// "<first word of name>, text cut to <room> characters to fit its line",
// a warning of the write.
int32_t PostTextCut(const char* name, size_t room) {
    // Building this text may throw std::bad_alloc, which is not caught here, so both callers run
    // this inside Guarded.
    std::string detail(FirstWord(name));
    detail.append(", text cut to ");
    detail.append(std::to_string(room));
    detail.append(" characters to fit its line");
    return PostMessageAt(kCodeWrite, kLevelWarning, MessageList::CodeText(kCodeWrite), detail);
}

// Writers run out of memory only when the process does: that is fatal.
template <class Write>
int32_t Guarded(Write write) {
    // The callable returns the status of the write. Only std::bad_alloc becomes a status; any
    // other exception passes through to the caller.
    try {
        return write();
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
}

// Values inside the range come back unchanged: for 0 to 255, 300 gives 255 and -4 gives 0. A NaN
// fails both comparisons and is returned as it is.
float Clamp(float value, float low, float high) {
    return value < low ? low : (value > high ? high : value);
}

// Up to count decimal numbers separated by "," and white space ("%f, %f").
// Returns how many were read.
int ScanDecimals(TextScan& scan, float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // The comma must follow the number directly, while white space after it is skipped:
            // "1, 2" gives two numbers, "1 , 2" stops after the first. Values that were not
            // reached keep what the caller put there.
            if (!scan.Literal(',')) {
                return i;
            }
            scan.Space();
        }
        if (!scan.Float(&values[i])) {
            return i;
        }
    }
    return count;
}

// The same after the label ("%*s : %f, %f, ...").
int ScanDecimals(const char* line, float* values, int count) {
    TextScan scan(line);
    return scan.Label() ? ScanDecimals(scan, values, count) : 0;
}

// The same for the forms written with six digits: each number read is kept
// as its written text reads back.
int ScanWrittenDecimals(const char* line, float* values, int count) {
    TextScan scan(line);
    if (!scan.Label()) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (!scan.Literal(',')) {
                return i;
            }
        }
        // Float would skip this white space itself, but begin has to stand on the number's first
        // character, so that the text compared below holds the number and no blanks.
        scan.Space();
        const char* begin = scan.Position();
        if (!scan.Float(&values[i])) {
            return i;
        }
        const std::string_view text(begin, static_cast<size_t>(scan.Position() - begin));
        // A number whose text already has the written form is kept without converting it again.
        // Any other is replaced by what it would be after a save, so that the value in memory and
        // the one in a saved file agree.
        if (!IsWrittenForm(text, values[i])) {
            values[i] = AsWritten(values[i]);
        }
    }
    return count;
}

// Reads the value word after " : " (empty when there is none).
void ScanWord(const char* line, char (&word)[kWordBufferSize]) {
    word[0] = '\0';
    TextScan scan(line);
    if (!scan.Label() || !scan.Word(word, sizeof word)) {
        word[0] = '\0';
    }
}

// Common to all word readers. With matchName false the caller has already checked the control's
// name, so the line is not matched a second time. *dest changes only when the word is found in the
// table.
template <size_t N>
int32_t ReadWord(const char* line, const char* name, size_t room, const WordEntry (&table)[N],
                 size_t detailLength, int32_t* dest, bool matchName = true) {
    if (matchName) {
        const int32_t match = MatchWord(line, name, 1);
        if (match != 0) {
            return match;
        }
    }
    char word[kWordBufferSize];
    // A missing value leaves word empty. No table holds an empty word, so that case takes the same
    // path as an unknown word and is reported with nothing after "Found: ".
    ScanWord(line, word);
    int32_t value = 0;
    if (FindWord(word, room, table, &value)) {
        *dest = value;
        return 0;
    }
    try {
        return PostValueError(name, ExpectingWords(table), word, detailLength);
    } catch (const std::bad_alloc&) {  // building the expected words
        return kStatusFatal;
    }
}

// Writes a whole value line in one go.
class ValueLine {
  public:
    // Writes the label into the text. "Wrap" with indent 12 becomes 12 spaces, the name, 16 spaces
    // of padding and " : ", 35 characters in all. A name of 20 or more characters gets no padding,
    // and a negative indent counts as 0. LabelLength computes the same length and must follow any
    // change made here.
    ValueLine(const char* name, int indent) {
        const size_t nameLength = std::strlen(name);
        const size_t spaces = indent > 0 ? static_cast<size_t>(indent) : 0;
        // The 48 leaves room for a usual value, so that most lines need a single allocation; a
        // longer value simply makes the string grow.
        text_.reserve(spaces + nameLength + kNameField + 48);
        text_.append(spaces, ' ');
        text_.append(name, nameLength);
        if (nameLength < static_cast<size_t>(kNameField)) {
            text_.append(static_cast<size_t>(kNameField) - nameLength, ' ');
        }
        text_.append(" : ");
    }

    ValueLine& Add(std::string_view text) {
        text_.append(text);
        return *this;
    }
    // Six digits is the form that ScanWrittenDecimals brings values back to on reading. A field
    // that needs more digits has to be read with ScanDecimals, as the spline points are.
    ValueLine& Number(double value, int digits = 6) {
        char buffer[kNumberTextSize];
        text_.append(buffer, FormatNumber(buffer, value, digits));
        return *this;
    }
    ValueLine& Exact(float value) {
        char buffer[kNumberTextSize];
        text_.append(buffer, FormatExact(buffer, value));
        return *this;
    }
    ValueLine& Integer(int32_t value) {
        char buffer[kNumberTextSize];
        const int count = FormatText(buffer, sizeof buffer, "%d", static_cast<int>(value));
        // A negative count would turn into a huge size in the cast, so nothing is added unless
        // characters were produced.
        if (count > 0) {
            text_.append(buffer, static_cast<size_t>(count));
        }
        return *this;
    }

    // Ends the line, so it has to be the last call of the chain. An unformatted write ignores the
    // stream's width, fill and locale. The result is 0 whatever the stream's state: a failed write
    // shows in the stream, not in the status.
    int32_t WriteTo(std::ostream& stream) {
        text_.push_back('\n');
        stream.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        return 0;
    }

    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace

const char* TruthWord(bool value) {
    return value ? "TRUE" : "FALSE";
}

// Values outside the table are written as a valid word: 7 becomes SSAMPLE and reads back as 2.
const char* SamplingWord(int32_t value) {
    return value == 0 ? "NONE" : (value == 1 ? "RECENTER" : "SSAMPLE");
}

const char* MappingWord(int32_t value) {
    // The range is tested before the table is indexed, so -1 or 9 gives the last word just as 5
    // does.
    return value >= 0 && value <= 4 ? kMappingWords[value].word : "SPHERICAL_3D";
}

// An unknown value is written as HOLD and therefore reads back as 0.
const char* EndModeWord(int32_t value) {
    return value == 1 ? "REPEAT" : (value == 2 ? "MIRROR" : "HOLD");
}

void WriteLabel(std::ostream& stream, const char* name, int indent) {
    try {
        // Without a line feed, since the caller goes on writing the value on the same line.
        const ValueLine label(name, indent);
        stream.write(label.Text().data(), static_cast<std::streamsize>(label.Text().size()));
    } catch (const std::bad_alloc&) {
        // There is no status to return here, so a lack of memory is shown through the stream's
        // state.
        stream.setstate(std::ios::badbit);
    }
}

int32_t WriteWholeNumber(std::ostream& stream, const char* name, int32_t value, int indent) {
    return Guarded([&] { return ValueLine(name, indent).Integer(value).WriteTo(stream); });
}

int32_t WriteDecimal(std::ostream& stream, const char* name, float value, int indent) {
    return Guarded([&] { return ValueLine(name, indent).Number(value).WriteTo(stream); });
}

int32_t WriteFraction(std::ostream& stream, const char* name, float value, int indent) {
    return Guarded([&] { return ValueLine(name, indent).Number(value).WriteTo(stream); });
}

int32_t WriteColor(std::ostream& stream, const char* name, const ColorRGB& value, int indent) {
    return Guarded([&] {
        // The same limits as in ReadColor, so a channel of 300 is 255 in the file and stays 255
        // when read.
        return ValueLine(name, indent)
            .Number(Clamp(value.red, 0.0f, 255.0f))
            .Add(", ")
            .Number(Clamp(value.green, 0.0f, 255.0f))
            .Add(", ")
            .Number(Clamp(value.blue, 0.0f, 255.0f))
            .WriteTo(stream);
    });
}

int32_t WriteTruth(std::ostream& stream, const char* name, bool value, int indent) {
    return Guarded([&] { return ValueLine(name, indent).Add(TruthWord(value)).WriteTo(stream); });
}

int32_t WriteSampling(std::ostream& stream, const char* name, int32_t value, int indent) {
    return Guarded(
        [&] { return ValueLine(name, indent).Add(SamplingWord(value)).WriteTo(stream); });
}

int32_t WriteMapping(std::ostream& stream, const char* name, int32_t value, int indent) {
    return Guarded([&] { return ValueLine(name, indent).Add(MappingWord(value)).WriteTo(stream); });
}

// Has to count what the ValueLine constructor writes: indent, name or field width, whichever is
// longer, and the three characters of " : ". With indent 12 a 5-letter name gives 35 and a
// 25-letter name 40.
size_t LabelLength(const char* name, int indent) {
    const size_t nameLength = std::strlen(name);
    return (indent > 0 ? static_cast<size_t>(indent) : 0) +
           (nameLength < static_cast<size_t>(kNameField) ? static_cast<size_t>(kNameField)
                                                         : nameLength) +
           3;
}

// A text line longer than a reader takes would end the file for it, and
// every line after it would be lost: the text is cut to fit, with a warning.
int32_t WriteText(std::ostream& stream, const char* name, std::string_view value, int indent) {
    return Guarded([&] {
        // Shortened to the readable range before it is measured, so only characters that would be
        // written count towards the cut. "abc", a line feed and "def" give "abc" without a
        // warning, since the warning is for length alone.
        std::string_view text = TextRangePrefix(value);
        const size_t label = LabelLength(name, indent);
        // These are unsigned numbers, so a label as long as the buffer would wrap round in the
        // subtraction; it gets no room instead.
        const size_t room = label < kLineBufferSize - 1 ? kLineBufferSize - 1 - label : 0;
        const bool cut = text.size() > room;
        if (cut) {
            text = text.substr(0, room);
        }
        // The line is written before the warning is posted, so a status other than 0 from the post
        // does not mean that the line is absent.
        ValueLine(name, indent).Add(text).WriteTo(stream);
        return cut ? PostTextCut(name, room) : 0;
    });
}

int32_t WriteNameText(std::ostream& stream, const char* name, std::string_view value, int indent) {
    const std::string_view text = TextRangePrefix(value);
    if (text.size() <= kNameTextRoom) {
        return WriteText(stream, name, text, indent);
    }
    const int32_t written = WriteText(stream, name, text.substr(0, kNameTextRoom), indent);
    // A status from WriteText, such as its own warning for a second cut, is passed on as it is, so
    // one name posts at most one warning. A name of 2000 characters is written with its first 1900
    // and reported here.
    return written != 0 ? written : Guarded([&] { return PostTextCut(name, kNameTextRoom); });
}

// Exact rather than Number: ReadFourNumbers takes the numbers as they stand, without rounding them
// to six digits, so all the digits a float needs must be in the line.
int32_t WriteFourNumbers(std::ostream& stream, const char* name, const float value[4], int indent) {
    return Guarded([&] {
        return ValueLine(name, indent)
            .Exact(value[0])
            .Add(", ")
            .Exact(value[1])
            .Add(", ")
            .Exact(value[2])
            .Add(", ")
            .Exact(value[3])
            .WriteTo(stream);
    });
}

int32_t WriteExactVector(std::ostream& stream, const char* name, const Vec3& value, int indent) {
    return Guarded([&] {
        return ValueLine(name, indent)
            .Exact(value.x)
            .Add(", ")
            .Exact(value.y)
            .Add(", ")
            .Exact(value.z)
            .WriteTo(stream);
    });
}

int32_t WriteEndMode(std::ostream& stream, const char* name, int32_t value, int indent) {
    return Guarded([&] { return ValueLine(name, indent).Add(EndModeWord(value)).WriteTo(stream); });
}

int32_t WriteSplinePoint(std::ostream& stream, const char* name, const SplinePointText& value,
                         int indent) {
    return Guarded([&] {
        return ValueLine(name, indent)
            .Number(value.x, 10)
            .Add(", ")
            .Number(value.y, 10)
            .Add(", ")
            .Add(TruthWord(value.inStraight))
            .Add(", ")
            .Add(TruthWord(value.outStraight))
            .WriteTo(stream);
    });
}

int32_t ReadWholeNumber(const char* line, const char* name, int32_t* dest) {
    // A result other than 0 means the line was not accepted as this control's; it is returned as
    // it is and *dest stays untouched. The other readers that match the name do the same.
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    return matched::ReadWholeNumber(line, name, dest);
}

int32_t matched::ReadWholeNumber(const char* line, const char* name, int32_t* dest) {
    TextScan scan(line);
    int32_t value = 0;
    // Int stops at the first character that is no digit, so "12abc" reads as 12. 3000000000 does
    // not fit 32 bits and is reported like a missing number.
    if (scan.Label() && scan.Int(&value)) {
        *dest = value;
        return 0;
    }
    return PostValueError(name, ", Expecting a whole number", {}, kNumberDetailLength);
}

int32_t ReadDecimal(const char* line, const char* name, float* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    return matched::ReadDecimal(line, name, dest);
}

int32_t matched::ReadDecimal(const char* line, const char* name, float* dest) {
    float value = 0.0f;
    if (ScanWrittenDecimals(line, &value, 1) >= 1) {
        *dest = value;
        return 0;
    }
    return PostValueError(name, ", Expecting a decimal number", {}, kNumberDetailLength);
}

int32_t ReadFraction(const char* line, const char* name, float* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    return matched::ReadFraction(line, name, dest);
}

int32_t matched::ReadFraction(const char* line, const char* name, float* dest) {
    float value = 0.0f;
    // A number out of range is corrected without a message: 1.5 is stored as 1 and -0.2 as 0. Only
    // a missing or unreadable number is reported.
    if (ScanWrittenDecimals(line, &value, 1) >= 1) {
        *dest = Clamp(value, 0.0f, 1.0f);
        return 0;
    }
    return PostValueError(name, ", Expecting a number between 0.0 and 1.0", {},
                          kNumberDetailLength);
}

int32_t ReadColor(const char* line, const char* name, ColorRGB* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    return matched::ReadColor(line, name, dest);
}

int32_t matched::ReadColor(const char* line, const char* name, ColorRGB* dest) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    const int count = ScanWrittenDecimals(line, v, 3);
    if (count >= 3) {
        dest->red = Clamp(v[0], 0.0f, 255.0f);
        dest->green = Clamp(v[1], 0.0f, 255.0f);
        dest->blue = Clamp(v[2], 0.0f, 255.0f);
        return 0;
    }
    // A short line keeps the channels it gave, clamped as a whole colour
    // is: the writer writes every channel clamped, so an unclamped one would
    // sample otherwise once saved.
    if (count >= 1) {
        dest->red = Clamp(v[0], 0.0f, 255.0f);
    }
    // For "300, 20" count is 2: red becomes 255, green 20, blue keeps the value it had, and the
    // line is still reported.
    if (count >= 2) {
        dest->green = Clamp(v[1], 0.0f, 255.0f);
    }
    return PostValueError(name, ", Expecting 'Red, Green, Blue'", {}, kNumberDetailLength);
}

int32_t ReadTruth(const char* line, const char* name, bool* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    return matched::ReadTruth(line, name, dest);
}

int32_t matched::ReadTruth(const char* line, const char* name, bool* dest) {
    // ReadWord stores an int32_t, so the word goes through a local, and *dest is set only after a
    // status of 0.
    int32_t value = 0;
    const int32_t status =
        ReadWord(line, name, kShortWordRoom, kTruthWords, kNumberDetailLength, &value, false);
    if (status == 0) {
        *dest = value != 0;
    }
    return status;
}

int32_t ReadSampling(const char* line, const char* name, int32_t* dest) {
    return ReadWord(line, name, kShortWordRoom, kSamplingWords, kWordDetailLength, dest);
}

int32_t ReadMapping(const char* line, const char* name, int32_t* dest) {
    return ReadWord(line, name, kLongWordRoom, kMappingWords, kWordDetailLength, dest);
}

int32_t matched::ReadSampling(const char* line, const char* name, int32_t* dest) {
    return ReadWord(line, name, kShortWordRoom, kSamplingWords, kWordDetailLength, dest, false);
}

int32_t matched::ReadMapping(const char* line, const char* name, int32_t* dest) {
    return ReadWord(line, name, kLongWordRoom, kMappingWords, kWordDetailLength, dest, false);
}

int32_t ReadText(const char* line, const char* name, std::string* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    return matched::ReadText(line, name, dest);
}

int32_t matched::ReadText(const char* line, const char*, std::string* dest) {
    char text[kLineBufferSize];
    TextScan scan(line);
    // Label has already skipped the white space after the colon, so blanks at the start of a text
    // are not kept. A line without a colon or without text gives an empty string and still returns
    // 0; nothing is posted.
    if (!scan.Label() || !scan.TextRange(text, sizeof text)) {
        text[0] = '\0';
    }
    try {
        dest->assign(text);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    return 0;
}

int32_t ReadVector(const char* line, const char* name, Vec3* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    float v[3] = {0.0f, 0.0f, 0.0f};
    const int count = ScanDecimals(line, v, 3);
    // The numbers that were read are stored even when the line is too short: "1, 2" sets x and y,
    // leaves z alone and is reported.
    if (count >= 1) {
        dest->x = v[0];
    }
    if (count >= 2) {
        dest->y = v[1];
    }
    if (count >= 3) {
        dest->z = v[2];
        return 0;
    }
    return PostValueError(name, ", Expecting 'x, y, and z values.'", {}, kNumberDetailLength);
}

int32_t ReadFourNumbers(const char* line, const char* name, float dest[4]) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int count = ScanDecimals(line, v, 4);
    for (int i = 0; i < count && i < 4; ++i) {
        dest[i] = v[i];
    }
    if (count >= 4) {
        return 0;
    }
    return PostValueError(name, ", Expecting 'x, y, z, and w values.'", {}, kNumberDetailLength);
}

int32_t ReadEndMode(const char* line, const char* name, int32_t* dest) {
    return ReadWord(line, name, kLongWordRoom, kEndModeWords, kWordDetailLength, dest);
}

int32_t ReadSplinePoint(const char* line, const char* name, SplinePointText* dest) {
    const int32_t match = MatchWord(line, name, 1);
    if (match != 0) {
        return match;
    }
    float xy[2] = {0.0f, 0.0f};
    // Both words start out empty, because Letters is not called when the scan stops early.
    char inWord[kWordBufferSize] = "";
    char outWord[kWordBufferSize] = "";
    // "%*s : %f, %f, %[a-zA-Z], %[a-zA-Z]"
    TextScan scan(line);
    // count is the number of values read, as the C scan would return it: "0.5, 1, TRUE" gives 3
    // and the full form 4. The flag words are tried only when both numbers were read.
    int count = scan.Label() ? ScanDecimals(scan, xy, 2) : 0;
    if (count == 2) {
        if (scan.Literal(',')) {
            scan.Space();
            if (scan.Letters(inWord, sizeof inWord)) {
                ++count;
                if (scan.Literal(',')) {
                    scan.Space();
                    count += scan.Letters(outWord, sizeof outWord) ? 1 : 0;
                }
            }
        }
    }
    const float x = xy[0];
    const float y = xy[1];
    int32_t flag = 0;
    // A word that is neither TRUE nor FALSE still counts as read, so a full line with such a word
    // is accepted and that flag keeps its value.
    if (count >= 3 && FindWord(inWord, kShortWordRoom, kTruthWords, &flag)) {
        dest->inStraight = flag != 0;
    }
    if (count >= 4 && FindWord(outWord, kShortWordRoom, kTruthWords, &flag)) {
        dest->outStraight = flag != 0;
    }
    // x and y are stored together and only for a full line, so a short one cannot move the point.
    if (count >= 4) {
        dest->x = x;
        dest->y = y;
        return 0;
    }
    return PostValueError(name, ", Expecting 'x, y, bool, bool values.'", {}, kNumberDetailLength);
}
