#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "model/hookups.h"
#include "model/sample_record.h"

class DataFlow;
class Torvelle;

// The record a consumer without a sample of its own (a holder whose link
// context is no texture node) reads the per-sample values from: the
// defaults of a record.
const SampleRecord& UnsampledRecord();

// One per-sample value ("Current_Frame", "Sample_Size", "Camera_Distance_P",
// "Incident_Vec"), read from the consuming node's current sample: these
// travel in the sample record, so the document only names them.
template <class Base, class Field>
class Hookup_Sample_Torvelle : public Base {
  public:
    using Value = decltype(std::declval<Base&>().GetValue());

    // source: the consuming node's texture-input hookup, or none.
    Hookup_Sample_Torvelle(DataFlow* consumer, Torvelle* producer, int32_t id,
                           Hookup_TexInp* source, Field SampleRecord::*field)
        : Base(consumer, producer, id),
          wanted_(source != nullptr),
          link_(this, source),
          field_(field) {}

    Value GetValue() override {
        const SampleRecord* sample = link_.Sample();
        if (sample == nullptr) {
            sample = &UnsampledRecord();
        }
        if constexpr (std::is_pointer_v<Value>) {
            return &(sample->*field_);
        } else {
            return sample->*field_;
        }
    }

    // False when a source was given but the tie to it could not be recorded.
    bool Attached() const { return !wanted_ || link_.Attached(); }

  private:
    const bool wanted_;
    TextureSourceLink link_;
    Field SampleRecord::*const field_;
};

// Trigger (id) of the document's bank at the frame of the consuming node's
// current sample; 0 while the document has no bank.
class Hookup_Trigger_Torvelle : public Hookup_Percent {
  public:
    Hookup_Trigger_Torvelle(DataFlow* consumer, Torvelle* producer, int32_t id,
                            Hookup_TexInp* source);
    float GetValue() override;
    bool Attached() const { return !wanted_ || link_.Attached(); }

  private:
    Torvelle* const document_;
    const bool wanted_;
    TextureSourceLink link_;
};
