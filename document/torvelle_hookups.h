#pragma once

#include <cstdint>

#include "model/hookups.h"

class DataFlow;
class Torvelle;

// Reads the current frame of the document's trigger bank; 0 while the
// document has none. The bank is looked up on every read, so a bank that a
// read or a copy replaced is followed.
class Hookup_CurrentFrame_Torvelle : public Hookup_DFfloat {
  public:
    Hookup_CurrentFrame_Torvelle(DataFlow* consumer, Torvelle* producer, int32_t id);
    float GetValue() override;

  private:
    Torvelle* const document_;
};

// Trigger (id) of the document's bank at the bank's current frame; 0 while
// the document has no bank. Made once per index and shared by every holder
// that reads that trigger, so it records no consumer.
class Hookup_Trigger_Torvelle : public Hookup_Percent {
  public:
    Hookup_Trigger_Torvelle(Torvelle* producer, int32_t id);
    float GetValue() override;

  private:
    Torvelle* const document_;
};
