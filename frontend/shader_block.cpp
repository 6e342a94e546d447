// A block of shading samples of one instance: the requests built one by one
// as a single sample builds its own, evaluated through kve::EvaluateBlock
// attribute by attribute.

#include <algorithm>

#include "frontend/choice_tables.h"
#include "frontend/sample_evaluation.h"
#include "frontend/shader_instance.h"

static_assert(QUINTRELMR_BLOCK_SAMPLES == kMaxBlockSamples);

namespace frontend {
namespace {

// The requests of a block and the attribute runs made over them.
class BlockEvaluation {
  public:
    BlockEvaluation(KVE_Instance* instance, int count) : instance_(instance), count_(count) {}

    EvalRequest& Request(int i) { return requests_[i]; }

    // Every sample's attribute in one engine call.
    const EvalResult* Attribute(int32_t attribute) {
        EvalBlock& block = block_;
        block.count = count_;
        block.attribute = attribute;
        for (int i = 0; i < count_; ++i) {
            const EvalRequest& r = requests_[i];
            block.pointX[i] = r.point[0];
            block.pointY[i] = r.point[1];
            block.pointZ[i] = r.point[2];
            block.normalX[i] = r.normal[0];
            block.normalY[i] = r.normal[1];
            block.normalZ[i] = r.normal[2];
            block.sampleSize[i] = r.sampleSize;
            block.bumpScale[i] = r.bumpScale;
            block.frame[i] = r.frame;
            block.incidentX[i] = r.incident[0];
            block.incidentY[i] = r.incident[1];
            block.incidentZ[i] = r.incident[2];
            block.cameraDistance[i] = r.cameraDistance;
            block.extraB[i] = r.extraB;
            block.extraA[i] = r.extraA;
        }
        kve::EvaluateBlock(instance_, &block, nullptr, 0, results_);
        return results_;
    }

  private:
    KVE_Instance* instance_;
    int count_;
    EvalRequest requests_[kMaxBlockSamples]{};
    EvalBlock block_{};
    EvalResult results_[kMaxBlockSamples]{};
};

void SetColors(miColor* results, const EvalResult* values, int count) {
    for (int i = 0; i < count; ++i) {
        SetColor(&results[i], values[i]);
    }
}

void SetAlphas(miColor* results, int count, float alpha) {
    for (int i = 0; i < count; ++i) {
        results[i].a = alpha;
    }
}

// As EvaluateShaded does for one sample, the steps taken for every sample at once.
void EvaluateShadedBlock(BlockEvaluation& block, miColor* results, miState* const* states,
                         int count, const InstanceRecord& record) {
    const ShadedChoice* source = FindSourceChoice(record.source);
    if (source != nullptr) {
        if (record.source == kSourceColorBump) {
            const EvalResult* bumped = block.Attribute(KVE_ATTR_BUMP);
            for (int i = 0; i < count; ++i) {
                const miVector normal{bumped[i].v[0], bumped[i].v[1], bumped[i].v[2]};
                states[i]->normal = normal;
                std::copy(bumped[i].v, bumped[i].v + 3, block.Request(i).normal);
            }
            SetColors(results, block.Attribute(KVE_ATTR_COLOR), count);
        } else {
            SetColors(results, block.Attribute(source->attribute), count);
        }
    }
    SetAlphas(results, count, 1.0f);
    const ShadedChoice* alpha = FindAlphaChoice(record.alpha);
    if (alpha != nullptr && alpha->attribute != kCombinedAttribute) {
        const EvalResult* values = block.Attribute(alpha->attribute);
        for (int i = 0; i < count; ++i) {
            results[i].a = values[i].v[0];
        }
    }
}

// Whether the block can go to the engine as one: every state of the same
// loaded instance, and no override that is read per sample.
InstanceRecord* BlockRecord(miState* const* states, int count, ParameterBlock* parameters) {
    if (parameters == nullptr || count > kMaxBlockSamples) {
        return nullptr;
    }
    InstanceRecord* record = nullptr;
    for (int i = 0; i < count; ++i) {
        InstanceRecord* own = states[i] != nullptr ? FindRecord(states[i]) : nullptr;
        if (own == nullptr || (record != nullptr && own != record)) {
            return nullptr;
        }
        record = own;
    }
    if (record->kind == KVE_NONE || record->dynamicCount.load(std::memory_order_relaxed) != 0) {
        return nullptr;
    }
    return record;
}

// Whether a single sample of the instance would run Bump, which leaves the
// bump fields in its request for the evaluations after it.
bool NeedsBumpFields(const InstanceRecord& record) {
    if (record.kind == KVE_BUMP) {
        return true;
    }
    const ShadedChoice* source = FindSourceChoice(record.source);
    return record.kind == KVE_SHADED && source != nullptr &&
           (record.source == kSourceColorBump || source->attribute == KVE_ATTR_BUMP);
}

}  // namespace

miBoolean EvaluateSampleBlock(miColor* results, miState* const* states, int count,
                              ParameterBlock* parameters) {
    if (results == nullptr || states == nullptr || count <= 0) {
        return 1;
    }
    InstanceRecord* record = BlockRecord(states, count, parameters);
    if (record == nullptr) {
        for (int i = 0; i < count; ++i) {
            EvaluateSample(&results[i], states[i], parameters);
        }
        return 1;
    }
    BlockEvaluation block(record->instance, count);
    const bool bump = NeedsBumpFields(*record);
    for (int i = 0; i < count; ++i) {
        SampleEvaluation sample(states[i], parameters, *record);
        sample.FillRequest();
        if (bump) {
            sample.SetBumpFields();
        }
        block.Request(i) = sample.Request();
    }
    switch (record->kind) {
        case KVE_COLOR:
            SetColors(results, block.Attribute(KVE_ATTR_COLOR), count);
            SetAlphas(results, count, 1.0f);
            break;
        case KVE_PERCENT:
            SetColors(results, block.Attribute(KVE_ATTR_PERCENT), count);
            SetAlphas(results, count, 1.0f);
            break;
        case KVE_BUMP:
            SetColors(results, block.Attribute(KVE_ATTR_BUMP), count);
            SetAlphas(results, count, 1.0f);
            break;
        case KVE_SHADED:
            EvaluateShadedBlock(block, results, states, count, *record);
            break;
        default:
            SetAlphas(results, count, 1.0f);
            break;
    }
    return 1;
}

}  // namespace frontend
