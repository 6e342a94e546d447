#pragma once

#include <cstdint>

// A value that reaches a tweak from outside the file (the engine's setters,
// a sample's overrides), checked as the file reader checks what it reads: a
// number that is not finite is refused, a percent is clamped to 0 to 1 and
// each channel of a colour to 0 to 1 (0 to 255 in the tweak). Other kinds
// pass as they are.
class TweakInput {
  public:
    // value is what the setter of the tweak's internal kind reads: one
    // 32-bit word, or three floats for a colour.
    TweakInput(int32_t internalKind, const void* value);

    // False when the value is refused.
    bool Accepted() const { return accepted_; }
    // The value for the setter; the given one when the kind is not checked.
    const void* Value() const { return value_; }

  private:
    bool accepted_ = true;
    const void* value_ = nullptr;
    float numbers_[3] = {};
};

// The engine's error when a value is refused.
inline constexpr const char* kNonFiniteTweakMessage =
    "A tweak value must be a finite number (not NaN or infinite)";
