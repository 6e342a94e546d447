#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "fileformat/line_reader.h"
#include "fileformat/value_text.h"
#include "tweaks/tweak.h"
#include "values/color_rgb.h"
#include "values/held_color.h"

// The nine tweak classes, one per tweak kind. Each reads and writes its value
// as one value line labelled "Tweak" (indent of four spaces when written).

inline constexpr const char* kTweakLabel = "Tweak";
inline constexpr int kTweakIndent = 4;

// Reads the next line into buffer (kLineBufferSize bytes); a missing line
// reads as an empty one, so its absence is reported like a line for another
// control.
void ReadTweakValueLine(std::istream& stream, char* buffer);

// A tweak holding one plain value, read and written with the value-line forms
// given: ReadForm(line, label, &value) and WriteForm(stream, label, value, indent).
template <typename T, int32_t KindCode, auto ReadForm, auto WriteForm>
class QM_TweakOf : public QM_Tweak {
  public:
    static constexpr int32_t kKind = KindCode;

    explicit QM_TweakOf(const char* name, T initial = T{})
        : QM_Tweak(kKind, name), value_(initial) {}

    int32_t Read(std::istream& stream, StreamContext) override {
        char line[kLineBufferSize];
        ReadTweakValueLine(stream, line);
        return ReadForm(line, kTweakLabel, &value_);
    }
    int32_t Write(std::ostream& stream, StreamContext) override {
        return WriteForm(stream, kTweakLabel, value_, kTweakIndent);
    }
    const T& Value() const { return value_; }
    void SetValue(const T& value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override {
        if (from.Kind() == kKind) {
            value_ = static_cast<const QM_TweakOf&>(from).value_;
        }
    }

  private:
    T value_;
};

class QM_Tweak_Int
    : public QM_TweakOf<int32_t, kValueInteger, &ReadWholeNumber, &WriteWholeNumber> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

class QM_Tweak_Float : public QM_TweakOf<float, kValueFloat, &ReadDecimal, &WriteDecimal> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

class QM_Tweak_Bool : public QM_TweakOf<bool, kValueBoolean, &ReadTruth, &WriteTruth> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

// Held on both scales (see HeldColor): the file and the engine read 0 to
// 255, the plug-ins and the engine interface 0 to 1. A new colour tweak is
// white.
class QM_Tweak_Color : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueColor;
    explicit QM_Tweak_Color(const char* name)
        : QM_Tweak(kKind, name), value_(ColorRGB{255.0f, 255.0f, 255.0f}) {}

    int32_t Read(std::istream& stream, StreamContext context) override;
    int32_t Write(std::ostream& stream, StreamContext context) override;
    // 0 to 255.
    const ColorRGB& Value() const { return value_.Color(); }
    void SetValue(const ColorRGB& value) { value_ = HeldColor(value); }
    // 0 to 1.
    const ColorRGB& UnitValue() const { return value_.Unit(); }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    HeldColor value_;
};

// Read as a fraction (clamped to 0..1); a value set from outside may lie
// beyond 0..1 and is written as it is.
class QM_Tweak_Percent : public QM_TweakOf<float, kValuePercent, &ReadFraction, &WriteDecimal> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

class QM_Tweak_Bump : public QM_TweakOf<float, kValueBump, &ReadDecimal, &WriteDecimal> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

class QM_Tweak_String : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueString;
    explicit QM_Tweak_String(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, StreamContext context) override;
    int32_t Write(std::ostream& stream, StreamContext context) override;
    // The text, or none.
    const char* Text() const { return text_ ? text_->c_str() : nullptr; }
    // Replaces the text with a copy; an empty or missing text leaves it (and
    // so does a lack of memory). True when the text was replaced.
    bool SetText(const char* text);

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    std::optional<std::string> text_;
};

// A sampling code: 0 none, 1 recenter, 2 supersample. A word that is not a
// sampling word leaves the value.
class QM_Tweak_Sampling
    : public QM_TweakOf<int32_t, kValueSampling, &ReadSampling, &WriteSampling> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

// A mapping code 0 to 5 (planar 2D ... spherical 3D).
class QM_Tweak_Mapping : public QM_TweakOf<int32_t, kValueMapping, &ReadMapping, &WriteMapping> {
  public:
    using QM_TweakOf::QM_TweakOf;
};

// The tweak as its class when it is of that kind, else none.
template <class T>
T* TweakAs(QM_Tweak* tweak) {
    return tweak != nullptr && tweak->Kind() == T::kKind ? static_cast<T*>(tweak) : nullptr;
}
template <class T>
const T* TweakAs(const QM_Tweak* tweak) {
    return tweak != nullptr && tweak->Kind() == T::kKind ? static_cast<const T*>(tweak) : nullptr;
}
