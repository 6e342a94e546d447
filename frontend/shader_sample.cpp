/*
 * Answers one shading sample from the record stored at set-up. The request is filled from the
 * renderer's state and the dynamic overrides are read before the texture kind picks the attributes
 * to evaluate. A sample's evaluations share one request, so the fields a bump evaluation sets
 * remain for those after it.
 */
#include "frontend/choice_tables.h"
#include "frontend/sample_evaluation.h"
#include "frontend/shader_instance.h"

namespace frontend {
namespace {

void EvaluateShaded(SampleEvaluation& sample, miColor* result, miState* state,
                    const InstanceRecord& record) {
    const ShadedChoice* source = FindSourceChoice(record.source);
    if (source != nullptr) {
        // Bump must run first: its result becomes the normal in both the renderer's state and the
        // request, so the colour and any alpha after it are evaluated with the bumped normal.
        if (record.source == kSourceColorBump) {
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
    // An alpha choice outside the table, or one with attribute 999, keeps the 1 set above.
    if (alpha != nullptr && alpha->attribute != kCombinedAttribute) {
        result->a = sample.Attribute(alpha->attribute).v[0];
    }
}

}  // namespace

miBoolean EvaluateSample(miColor* result, miState* state, ParameterBlock* parameters) {
    if (result == nullptr) {
        return 1;
    }
    InstanceRecord* record =
        state != nullptr && parameters != nullptr ? FindRecord(state) : nullptr;
    // Without a loaded texture only green and alpha are written; red and blue keep the caller's
    // values.
    if (record == nullptr || record->kind == KVE_NONE) {
        result->g = 1.0f;
        result->a = 1.0f;
        return 1;
    }

    SampleEvaluation sample(state, parameters, *record);
    sample.FillRequest();
    sample.ReadOverrides();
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
