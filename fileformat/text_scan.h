#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bytes a text value in a line may hold: 32 to 254, the range that the
// readers' "%[ -\xfe]" accepts and that writers keep. The one home of
// that rule.
inline bool InTextRange(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte <= 254;
}
// The longest start of text whose bytes are all in that range.
std::string_view TextRangePrefix(std::string_view text);

// A cursor over one line of a texture file that reads the pieces of the
// scan patterns the readers use ("%*s : %f, %f" and the like) the way the C
// library's scan reads them under the "C" locale, but without a locale
// switch or a format parse per call: file reading does this for every line.
//
// Each step returns false where the C scan would stop (nothing more is then
// stored), and leaves the cursor where the C scan would stand. Two steps are
// stricter than the C scan, so that nothing that cannot be stored faithfully
// is stored: a whole number outside the range of its field, and a decimal
// number that is not finite (nan, inf, or one too large for a float), are no
// number.
class TextScan {
  public:
    explicit TextScan(const char* text) : p_(text) {}

    // " " in a pattern: any white space, possibly none.
    void Space();
    // "%*s": white space, then at least one other character.
    bool SkipWord();
    // A literal character of the pattern (no white space before it).
    bool Literal(char c);
    // "%*s : ": a control's name and the colon; the scan then stands at the
    // value.
    bool Label();
    // "%d" into a 32-bit integer; false outside -2147483648..2147483647.
    bool Int(int32_t* value);
    // "%d" for a field without a message of its own: a number outside 32
    // bits is saturated to the nearest end of the range.
    bool SaturatedInt(int32_t* value);
    // "%u"; false for a negative number or one above 4294967295.
    bool Unsigned(uint32_t* value);
    // "%f"; false when no number is there or when it is not finite.
    bool Float(float* value);
    // "%<size-1>s": white space, then up to size - 1 other characters.
    bool Word(char* out, size_t size);
    // "%<size-1>[ -\xfe]": up to size - 1 characters in the byte range
    // 32..254, at least one; no white space is skipped first.
    bool TextRange(char* out, size_t size);
    // "%<size-1>[a-zA-Z]".
    bool Letters(char* out, size_t size);

    const char* Position() const { return p_; }

  private:
    template <class In>
    bool Run(char* out, size_t size, In in);

    const char* p_;
};

// The white space of the C scan under the "C" locale.
inline bool IsScanSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');  // \t \n \v \f \r are 9..13
}
