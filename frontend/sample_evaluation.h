#pragma once

// One sample's request and overrides as the front end builds them from the
// renderer's state, shared by the sample and block entry points so that a
// block's samples are asked exactly as single ones.

#include "engine/kve_interface.h"
#include "frontend/instance_record.h"
#include "frontend/parameter_eval.h"
#include "frontend/sample_point.h"
#include "quintrel/mi_shader.h"

namespace frontend {

// One sample's request, overrides and the Evaluate calls made with them.
class SampleEvaluation {
  public:
    SampleEvaluation(miState* state, const ParameterBlock* parameters, InstanceRecord& record)
        : state_(state), parameters_(parameters), record_(record) {}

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
            overrides_[k].index = record_.dynamicIndices[k];
            switch (record_.dynamicTypes[k]) {
                case KVE_TWEAK_FLOAT:
                case KVE_TWEAK_PERCENT:
                case KVE_TWEAK_BUMP:
                    values_[k] = EvaluateParameter(state_, &parameters_->tweakValue[slot]);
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

    EvalResult Bump() {
        SetBumpFields();
        return Attribute(KVE_ATTR_BUMP);
    }

    // The request as it stands: the sample's, with the bump fields once
    // Bump has run.
    const EvalRequest& Request() const { return request_; }
    // The bump fields Bump sets, without evaluating.
    void SetBumpFields() {
        request_.bumpScale = EvaluateParameter(state_, &parameters_->bumpScale);
        request_.sampleSize = record_.bumpSampleSize;
    }

    void SetNormal(const miVector& normal) {
        request_.normal[0] = normal.x;
        request_.normal[1] = normal.y;
        request_.normal[2] = normal.z;
    }

  private:
    int32_t SwitchOffOverrides() {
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

inline void SetColor(miColor* result, const EvalResult& value) {
    result->r = value.v[0];
    result->g = value.v[1];
    result->b = value.v[2];
}

}  // namespace frontend
