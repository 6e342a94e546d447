#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "model/stream_server.h"

// One frame-driven ramp: before its start frame it holds its start value,
// after its end frame its end value, linear in between. A trigger whose end
// frame is not after its start frame gives 0 everywhere.
struct QM_Trigger {
    uint32_t startFrame = 1;
    uint32_t endFrame = 1;
    float startValue = 0.0f;  // 0 to 1
    float endValue = 1.0f;    // 0 to 1

    friend bool operator==(const QM_Trigger&, const QM_Trigger&) = default;
};

// The document's 32 triggers with the animation range. Stored as the
// "Trigger_Bank:" block. The frame a trigger is evaluated at is the
// sample's (SampleRecord::frame), not the bank's.
//
// Copies carry the frames and all triggers; a new copy's status word is 0.
class QM_TriggerBank : public StreamServer {
  public:
    static constexpr int32_t kTriggerCount = 32;

    QM_TriggerBank() = default;
    QM_TriggerBank(const QM_TriggerBank& other);
    QM_TriggerBank& operator=(const QM_TriggerBank& other);

    ~QM_TriggerBank() override = default;
    // The block, found anywhere in the stream, with the "Trigger:" lines and
    // the generator lines that follow them. The context is not used.
    int32_t Read(std::istream& stream, StreamContext context) override;
    // The header line and every trigger that differs from a new one.
    int32_t Write(std::ostream& stream, StreamContext context) override;

    uint32_t FirstFrame() const { return firstFrame_; }
    void SetFirstFrame(uint32_t frame) { firstFrame_ = frame; }
    uint32_t LastFrame() const { return lastFrame_; }
    void SetLastFrame(uint32_t frame) { lastFrame_ = frame; }

    // The value of trigger index at frame. 0 for an index outside 0 to 31.
    float TriggerValue(int32_t index, float frame) const;

    // The trigger of index 0 to 31, or none.
    const QM_Trigger* Trigger(int32_t index) const;
    // Sets trigger index (0 to 31) with both values clamped to 0 to 1;
    // false for another index.
    bool SetTrigger(int32_t index, const QM_Trigger& trigger);

    // What one pass over a stream finds for the block
    // (tweaks/trigger_bank_lines.h).
    struct BlockLines;
    // The block as Read reads it, from the lines a pass over the whole
    // stream found: for a reader that passes over the file once for several
    // blocks. The stream is used for the generators' blocks.
    int32_t ReadFromLines(std::istream& stream, const BlockLines& lines);

  private:
    int32_t ReadHeader(const BlockLines& lines);
    int32_t ReadTriggers(std::istream& stream, const BlockLines& lines);

    uint32_t firstFrame_ = 1;
    uint32_t lastFrame_ = 1;
    std::array<QM_Trigger, kTriggerCount> triggers_{};
};
