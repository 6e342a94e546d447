/*
 * Holds the copying, evaluation and setting of the trigger bank's ramps. SetTrigger clamps values
 * as they are stored, and TriggerValue interpolates between them later without clamping again.
 * Trigger does the index check for TriggerValue.
 */
#include "tweaks/trigger_bank.h"

namespace {

// A NaN read from a file counts as below the range.
float Clamp01(float value) {
    // Written as a negated comparison because any comparison with NaN is false; a plain "value <
    // 0" would let it through.
    if (!(value >= 0.0f)) {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

}  // namespace

// The base is default-constructed and not copied, so the new bank starts with its own status.
QM_TriggerBank::QM_TriggerBank(const QM_TriggerBank& other)
    : StreamServer(),
      firstFrame_(other.firstFrame_),
      lastFrame_(other.lastFrame_),
      triggers_(other.triggers_) {}

QM_TriggerBank& QM_TriggerBank::operator=(const QM_TriggerBank& other) {
    // The status word belongs to this bank's own reports.
    firstFrame_ = other.firstFrame_;
    lastFrame_ = other.lastFrame_;
    triggers_ = other.triggers_;
    return *this;
}

float QM_TriggerBank::TriggerValue(int32_t index, float frame) const {
    const QM_Trigger* trigger = Trigger(index);
    // Also keeps the division below from having a zero divisor.
    if (trigger == nullptr || trigger->endFrame <= trigger->startFrame) {
        return 0.0f;
    }
    const auto start = static_cast<float>(trigger->startFrame);
    const auto end = static_cast<float>(trigger->endFrame);
    if (frame < start) {
        frame = start;
    } else if (frame > end) {
        frame = end;
    }
    // For frames 10 to 20 and values 0.2 to 0.6, frame 15 gives 0.2 + 0.5 * 0.4 = 0.4.
    return trigger->startValue +
           (frame - start) / (end - start) * (trigger->endValue - trigger->startValue);
}

// The pointer leads into this bank, so it shows later changes and must not outlive it.
const QM_Trigger* QM_TriggerBank::Trigger(int32_t index) const {
    if (index < 0 || index >= kTriggerCount) {
        return nullptr;
    }
    return &triggers_[static_cast<size_t>(index)];
}

bool QM_TriggerBank::SetTrigger(int32_t index, const QM_Trigger& trigger) {
    if (index < 0 || index >= kTriggerCount) {
        return false;
    }
    QM_Trigger& kept = triggers_[static_cast<size_t>(index)];
    // The frames are taken as given, even when the end is not after the start; only the two values
    // are then clamped.
    kept = trigger;
    kept.startValue = Clamp01(trigger.startValue);
    kept.endValue = Clamp01(trigger.endValue);
    return true;
}
