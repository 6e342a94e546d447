#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "model/color_rgb.h"
#include "tweaks/tweak.h"

// The nine tweak classes, one per tweak kind. Each reads and writes its value
// as one value line labelled "Tweak" (indent of four spaces when written).

inline constexpr const char* kTweakLabel = "Tweak";
inline constexpr int kTweakIndent = 4;

class QM_Tweak_Int : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueInteger;
    explicit QM_Tweak_Int(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    int32_t Value() const { return value_; }
    void SetValue(int32_t value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    int32_t value_ = 0;
};

class QM_Tweak_Float : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueFloat;
    explicit QM_Tweak_Float(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    float Value() const { return value_; }
    void SetValue(float value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    float value_ = 0.0f;
};

class QM_Tweak_Bool : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueBoolean;
    explicit QM_Tweak_Bool(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    bool Value() const { return value_; }
    void SetValue(bool value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    bool value_ = false;
};

// On the 0 to 255 scale; a new colour tweak is white.
class QM_Tweak_Color : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueColor;
    explicit QM_Tweak_Color(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    const ColorRGB& Value() const { return value_; }
    void SetValue(const ColorRGB& value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    ColorRGB value_{255.0f, 255.0f, 255.0f};
};

// Read as a fraction (clamped to 0..1); set and written as it is.
class QM_Tweak_Percent : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValuePercent;
    explicit QM_Tweak_Percent(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    float Value() const { return value_; }
    void SetValue(float value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    float value_ = 0.0f;
};

class QM_Tweak_Bump : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueBump;
    explicit QM_Tweak_Bump(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    float Value() const { return value_; }
    void SetValue(float value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    float value_ = 0.0f;
};

class QM_Tweak_String : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueString;
    explicit QM_Tweak_String(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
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

// A sampling code: 0 none, 1 recenter, 2 supersample.
class QM_Tweak_Sampling : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueSampling;
    explicit QM_Tweak_Sampling(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    int32_t Value() const { return value_; }
    void SetValue(int32_t value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    int32_t value_ = 0;
};

// A mapping code 0 to 5 (planar 2D ... spherical 3D).
class QM_Tweak_Mapping : public QM_Tweak {
  public:
    static constexpr int32_t kKind = kValueMapping;
    explicit QM_Tweak_Mapping(const char* name) : QM_Tweak(kKind, name) {}
    int32_t Read(std::istream& stream, void* context) override;
    int32_t Write(std::ostream& stream, void* context) override;
    int32_t Value() const { return value_; }
    void SetValue(int32_t value) { value_ = value; }

  protected:
    void CopyValue(const QM_Tweak& from) override;

  private:
    int32_t value_ = 0;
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
