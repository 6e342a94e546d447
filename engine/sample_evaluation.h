#pragma once

#include <cstdint>

#include "document/torvelle.h"
#include "engine/evaluation_adapters.h"
#include "engine/kve_interface.h"
#include "engine/tweak_input.h"
#include "model/qm_texture.h"
#include "model/sample_record.h"
#include "tweaks/tweak_classes.h"

// The steps one evaluation takes on a held slot, shared by Evaluate and
// EvaluateBlock so that a block's sample is evaluated exactly as a sample on
// its own is.
namespace kve_detail {

inline constexpr EvalResult kFailedEvaluation = {{0.0f, 0.0f, -1.0f}};

// The overrides into the clone's tweaks. A refused value leaves the clone's
// own: reporting it at every sample would flood the log. May throw when a
// string cannot be stored.
inline void ApplyOverrides(Torvelle& clone, const TweakOverride* overrides, int32_t count) {
    if (overrides == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        QM_Tweak* tweak = clone.Tweaker().AtIndex(overrides[i].index);
        const TweakInput input(tweak != nullptr ? tweak->Kind() : -1, overrides[i].value);
        if (tweak != nullptr && input.Accepted()) {
            RunTweakSetter(tweak->Kind(), tweak, input.Value());
        }
    }
}

// The table that belongs to the root a slot holds: the one that deriving the
// kind records, and never one of another texture while a new one is being
// set.
inline const EvaluationAdapterTable& AdapterTableFor(const QMTexture* root) {
    return root != nullptr && root->Source() == kSourceShader ? ShaderAdapterTable()
                                                              : PlainAdapterTable();
}

}  // namespace kve_detail
