/*
 * Checks and clamps a tweak value by its kind during construction, working on a copy so that the
 * caller's data stays untouched; for the checked kinds Value() then points into this object and
 * lasts only as long as it does.
 */
#include "engine/tweak_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/interface_description.h"

TweakInput::TweakInput(int32_t internalKind, const void* value) : value_(value) {
    if (value == nullptr) {
        return;
    }
    switch (internalKind) {
        case kValueFloat:
        case kValueBump:
        case kValuePercent:
            std::memcpy(numbers_, value, sizeof numbers_[0]);
            // Tested before the clamp, which would turn an infinity into an ordinary 0 or 1.
            accepted_ = std::isfinite(numbers_[0]);
            if (internalKind == kValuePercent) {
                numbers_[0] = std::clamp(numbers_[0], 0.0f, 1.0f);
            }
            value_ = numbers_;
            break;
        case kValueColor:
            std::memcpy(numbers_, value, sizeof numbers_);
            for (float& channel : numbers_) {
                accepted_ = accepted_ && std::isfinite(channel);
                channel = std::clamp(channel, 0.0f, 1.0f);
            }
            value_ = numbers_;
            break;
        default:
            break;
    }
}
