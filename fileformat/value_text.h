#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "values/color_rgb.h"
#include "values/vec3.h"

// The text form of single control values: one control per line, its name
// left-aligned in a field of 20 characters, " : " and the value.
//
// Readers take the line, the control's name and the destination. They return
// a read status: 0 when the line was read, otherwise the status of the post
// that reported the problem (the group, or 2 when nothing could be posted).
// A line for another control is reported by MatchWord and stores nothing; a
// value that cannot be read posts "<first word of name>, Expecting ..." at
// level 2. Numbers are read and written the same under any process locale.
//
// Writers take the stream, the name, the value and the indent (spaces before
// the name) and return 0 (2 only when memory ran out).

inline constexpr int kValueIndent = 12;  // controls of component and shader nodes
inline constexpr int kNameField = 20;

// Room of a value word: longer words match nothing.
inline constexpr size_t kShortWordRoom = 11;  // truth, sampling, spline flag words
inline constexpr size_t kLongWordRoom = 19;   // mapping and end-mode words

// One point of a spline as its line carries it.
struct SplinePointText {
    float x = 0.0f;
    float y = 0.0f;
    bool inStraight = false;
    bool outStraight = false;

    friend bool operator==(const SplinePointText&, const SplinePointText&) = default;
};

// The words of the enumerations as they are written.
const char* TruthWord(bool value);
const char* SamplingWord(int32_t value);  // 0 NONE, 1 RECENTER, other SSAMPLE
const char* MappingWord(int32_t value);   // 0..4 by table, other SPHERICAL_3D
const char* EndModeWord(int32_t value);   // 1 REPEAT, 2 MIRROR, other HOLD

// The indent, the name padded to 20 characters (a longer name is written
// whole) and " : ".
void WriteLabel(std::ostream& stream, const char* name, int indent);

int32_t WriteWholeNumber(std::ostream& stream, const char* name, int32_t value,
                         int indent = kValueIndent);
int32_t WriteDecimal(std::ostream& stream, const char* name, float value,
                     int indent = kValueIndent);
int32_t WriteFraction(std::ostream& stream, const char* name, float value,
                      int indent = kValueIndent);
// Each channel clamped to 0..255 first.
int32_t WriteColor(std::ostream& stream, const char* name, const ColorRGB& value,
                   int indent = kValueIndent);
int32_t WriteTruth(std::ostream& stream, const char* name, bool value, int indent = kValueIndent);
int32_t WriteSampling(std::ostream& stream, const char* name, int32_t value,
                      int indent = kValueIndent);
int32_t WriteMapping(std::ostream& stream, const char* name, int32_t value,
                     int indent = kValueIndent);
// Written up to its first character outside 32..254, which is what a reader
// keeps: a line feed inside a text must not break the file's lines. A text
// that would make its line longer than a reader takes is cut to fit, and the
// cut is posted as a warning (code 7, level 3) whose status is returned.
int32_t WriteText(std::ostream& stream, const char* name, std::string_view value,
                  int indent = kValueIndent);

// The longest name of a linked interface (a tweak's name, say) that a file
// carries: its own line and every link line naming it hold it whole, so the
// links still find it when the file is read back.
inline constexpr size_t kNameTextRoom = 1900;
// WriteText of such a name: cut to kNameTextRoom, with the same warning.
int32_t WriteNameText(std::ostream& stream, const char* name, std::string_view value,
                      int indent = kValueIndent);
// Each number with the fewest digits that read back as exactly that float
// (FormatExact), so a row written and read again is the same row.
int32_t WriteFourNumbers(std::ostream& stream, const char* name, const float value[4],
                         int indent = kValueIndent);
// x, y and z the same way.
int32_t WriteExactVector(std::ostream& stream, const char* name, const Vec3& value,
                         int indent = kValueIndent);
int32_t WriteEndMode(std::ostream& stream, const char* name, int32_t value,
                     int indent = kValueIndent);
// x and y with ten significant digits, then the two flag words.
int32_t WriteSplinePoint(std::ostream& stream, const char* name, const SplinePointText& value,
                         int indent = kValueIndent);

// "%*s : %d"; a bad line stores nothing.
int32_t ReadWholeNumber(const char* line, const char* name, int32_t* dest);
// "%*s : %f"; a bad line stores nothing.
int32_t ReadDecimal(const char* line, const char* name, float* dest);
// "%*s : %f" clamped to 0..1; a bad line stores nothing.
int32_t ReadFraction(const char* line, const char* name, float* dest);
// "%*s : %f, %f, %f", each clamped to 0..255; a short line stores the
// numbers read before the scan stopped, unclamped.
int32_t ReadColor(const char* line, const char* name, ColorRGB* dest);
// "TRUE" or "FALSE"; a bad word stores nothing.
int32_t ReadTruth(const char* line, const char* name, bool* dest);
// "NONE" 0, "RECENTER" 1, "SSAMPLE" 2; a bad word stores nothing.
int32_t ReadSampling(const char* line, const char* name, int32_t* dest);
// "PLANAR_2D" 0 ... "SPHERICAL_3D" 5; a bad word stores nothing.
int32_t ReadMapping(const char* line, const char* name, int32_t* dest);
// The rest of the line after the colon and its white space, up to the first
// character outside 32..254; may be empty. Never fails on its value.
int32_t ReadText(const char* line, const char* name, std::string* dest);
// "%*s : %f, %f, %f"; a short line stores the numbers read.
int32_t ReadVector(const char* line, const char* name, Vec3* dest);
// "%*s : %f, %f, %f, %f"; a short line stores the numbers read.
int32_t ReadFourNumbers(const char* line, const char* name, float dest[4]);
// "HOLD" 0, "REPEAT" 1, "MIRROR" 2; a bad word stores nothing.
int32_t ReadEndMode(const char* line, const char* name, int32_t* dest);
// "%*s : %f, %f, %[a-zA-Z], %[a-zA-Z]": each flag word "TRUE" sets its flag,
// "FALSE" clears it, another word leaves it. A short line is reported, leaves
// x and y as they were and still applies the flag words that were read.
int32_t ReadSplinePoint(const char* line, const char* name, SplinePointText* dest);

// The same readers for a line whose first word is already known to be the
// control's name: the linkable readers match it before they look for a link.
namespace matched {
int32_t ReadWholeNumber(const char* line, const char* name, int32_t* dest);
int32_t ReadDecimal(const char* line, const char* name, float* dest);
int32_t ReadFraction(const char* line, const char* name, float* dest);
int32_t ReadColor(const char* line, const char* name, ColorRGB* dest);
int32_t ReadTruth(const char* line, const char* name, bool* dest);
int32_t ReadSampling(const char* line, const char* name, int32_t* dest);
int32_t ReadMapping(const char* line, const char* name, int32_t* dest);
int32_t ReadText(const char* line, const char* name, std::string* dest);
}  // namespace matched
