/*
 * Answers one shading sample from the record that set-up left behind. EvaluateSample builds a
 * SampleEvaluation on the stack, has it fill the request and read the connected overrides, and
 * then picks the Evaluate calls by the record's kind. Both preparations must come before the first
 * Attribute or Bump call, which send whatever the request and overrides hold by then. The record
 * outlives the sample, and dynamicCount is the only field of it changed here.
 */
#include "frontend/choice_tables.h"
#include "frontend/parameter_eval.h"
#include "frontend/sample_point.h"
#include "frontend/shader_instance.h"

namespace frontend {
namespace {

// One sample's request, overrides and the Evaluate calls made with them.
class SampleEvaluation {
  public:
    SampleEvaluation(miState* state, const ParameterBlock* parameters, InstanceRecord& record)
        : state_(state), parameters_(parameters), record_(record) {}

    // Leaves out the attribute, which Attribute sets on each call, and the bump scale and sample
    // size, which stay 0 until Bump is called.
    void FillRequest() {
        const miVector point = ChooseSamplePoint(state_, parameters_, record_);
        request_.point[0] = point.x;
        request_.point[1] = point.y;
        request_.point[2] = point.z;
        SetNormal(state_->normal);
        request_.frame = record_.frame;
        request_.incident[0] = state_->dir.x;
        request_.incident[1] = state_->dir.y;
        request_.incident[2] = state_->dir.z;
    }

    // Reads the recorded dynamic overrides; a recorded type that cannot be
    // evaluated per sample switches them off for good.
    void ReadOverrides() {
        // Relaxed order does not order the dynamic arrays against the count, so
        // ApplyTweakOverrides must have finished before samples start.
        int32_t count = record_.dynamicCount.load(std::memory_order_relaxed);
        if (count > kTweakSlots) {
            count = kTweakSlots;
        }
        for (int32_t k = 0; k < count; ++k) {
            const int32_t slot = record_.dynamicSlots[k];
            if (slot < 0 || slot >= kTweakSlots) {
                count = SwitchOffOverrides();
                break;
            }
            // k counts the recorded overrides while slot is the position in the parameter block:
            // if only slot 5 is connected, k is 0 and slot is 5.
            overrides_[k].index = record_.dynamicIndices[k];
            switch (record_.dynamicTypes[k]) {
                case KVE_TWEAK_FLOAT:
                case KVE_TWEAK_PERCENT:
                case KVE_TWEAK_BUMP:
                    values_[k] = EvaluateParameter(state_, &parameters_->tweakValue[slot]);
                    // Points into this object, so a SampleEvaluation must not be copied or moved
                    // once its overrides are read.
                    overrides_[k].value = &values_[k];
                    break;
                case KVE_TWEAK_COLOR: {
                    const miColor color = EvaluateParameter(state_, &parameters_->tweakColor[slot]);
                    colors_[k][0] = color.r;
                    colors_[k][1] = color.g;
                    colors_[k][2] = color.b;
                    overrides_[k].value = colors_[k];
                    break;
                }
                default:
                    // The break below leaves only the switch; the loop ends because count is now
                    // 0. Overrides read before this one are dropped too, so a partial set is not
                    // used.
                    count = SwitchOffOverrides();
                    break;
            }
        }
        overrideCount_ = count < 0 ? 0 : count;
    }

    EvalResult Attribute(int32_t attribute) {
        request_.attribute = attribute;
        return kve::Evaluate(record_.instance, &request_, overrideCount_ > 0 ? overrides_ : nullptr,
                             overrideCount_);
    }

    // The scale and sample size stay in the request afterwards, so a colour evaluated after a bump
    // still carries them.
    EvalResult Bump() {
        request_.bumpScale = EvaluateParameter(state_, &parameters_->bumpScale);
        request_.sampleSize = record_.bumpSampleSize;
        return Attribute(KVE_ATTR_BUMP);
    }

    void SetNormal(const miVector& normal) {
        request_.normal[0] = normal.x;
        request_.normal[1] = normal.y;
        request_.normal[2] = normal.z;
    }

  private:
    int32_t SwitchOffOverrides() {
        // Later samples read 0 and skip the overrides; a sample that has already loaded the old
        // count goes on with its own copy.
        record_.dynamicCount.store(0, std::memory_order_relaxed);
        return 0;
    }

    miState* state_;
    const ParameterBlock* parameters_;
    InstanceRecord& record_;
    EvalRequest request_{};
    TweakOverride overrides_[kTweakSlots]{};
    float values_[kTweakSlots]{};
    float colors_[kTweakSlots][3]{};
    int32_t overrideCount_ = 0;
};

// Leaves alpha alone; the callers set it.
void SetColor(miColor* result, const EvalResult& value) {
    result->r = value.v[0];
    result->g = value.v[1];
    result->b = value.v[2];
}

void EvaluateShaded(SampleEvaluation& sample, miColor* result, miState* state,
                    const InstanceRecord& record) {
    const ShadedChoice* source = FindSourceChoice(record.source);
    // A source missing from the table leaves red, green and blue as the caller passed them, while
    // alpha is still set below.
    if (source != nullptr) {
        if (record.source == kSourceColorBump) {
            // The bump must come first: its result becomes the normal in the request, so colour
            // and alpha are evaluated with it. The renderer's state gets it too and keeps it after
            // the sample.
            const EvalResult bumped = sample.Bump();
            const miVector normal{bumped.v[0], bumped.v[1], bumped.v[2]};
            state->normal = normal;
            sample.SetNormal(normal);
            SetColor(result, sample.Attribute(KVE_ATTR_COLOR));
        } else if (source->attribute == KVE_ATTR_BUMP) {
            SetColor(result, sample.Bump());
        } else {
            SetColor(result, sample.Attribute(source->attribute));
        }
    }
    result->a = 1.0f;
    const ShadedChoice* alpha = FindAlphaChoice(record.alpha);
    // For alpha, kCombinedAttribute stands for none, so the 1 set above remains.
    if (alpha != nullptr && alpha->attribute != kCombinedAttribute) {
        result->a = sample.Attribute(alpha->attribute).v[0];
    }
}

}  // namespace

miBoolean EvaluateSample(miColor* result, miState* state, ParameterBlock* parameters) {
    if (result == nullptr) {
        return 1;
    }
    // The null tests come before FindRecord, so a missing state or parameter block gets the same
    // answer as a missing record.
    InstanceRecord* record =
        state != nullptr && parameters != nullptr ? FindRecord(state) : nullptr;
    if (record == nullptr || record->kind == KVE_NONE) {
        // Red and blue keep the values the caller passed in.
        result->g = 1.0f;
        result->a = 1.0f;
        return 1;
    }

    SampleEvaluation sample(state, parameters, *record);
    sample.FillRequest();
    sample.ReadOverrides();
    // This is the kind after any conversion at set-up, so a converted texture is sampled as its
    // new kind.
    switch (record->kind) {
        case KVE_COLOR:
            SetColor(result, sample.Attribute(KVE_ATTR_COLOR));
            result->a = 1.0f;
            break;
        case KVE_PERCENT:
            SetColor(result, sample.Attribute(KVE_ATTR_PERCENT));
            result->a = 1.0f;
            break;
        case KVE_BUMP:
            SetColor(result, sample.Bump());
            result->a = 1.0f;
            break;
        case KVE_SHADED:
            EvaluateShaded(sample, result, state, *record);
            break;
        default:
            result->a = 1.0f;
            break;
    }
    return 1;
}

}  // namespace frontend
