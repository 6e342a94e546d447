#pragma once

// The shape most of quintrel's components share: a value v in 0 to 1
// computed at the texture point (scaled), shown on a colour node as the mix
// of two linkable colours and answered as v itself on percent and bump nodes.

#include <cmath>

#include "common/color_math.h"
#include "common/component.h"
#include "common/controls.h"
#include "common/host.h"

namespace qplug {

class PatternComponent : public Component {
  public:
    // Attaches "Color_A" and "Color_B" (then the derived class its own
    // controls).
    PatternComponent(QMNode node, int32_t output, QMColor a, QMColor b)
        : Component(node, output),
          colorA_(attach_.Color("Color_A", a)),
          colorB_(attach_.Color("Color_B", b)) {}

    QMColor Evaluate(QMSampleRecord& sample) override {
        const float v = Clamp01(Value(sample));
        if (output() != QM_OUTPUT_COLOR) {
            return Grey(v);
        }
        return Mix(colorA_.Get(), colorB_.Get(), v);
    }

  protected:
    virtual float Value(QMSampleRecord& sample) = 0;

    // The size of one sample in the texture's own units; 0 when unknown.
    static float SampleSize(const QMSampleRecord& sample) {
        const float s = sample.sampleSize;
        return std::isfinite(s) && s > 0.0f ? s : 0.0f;
    }

  private:
    ColorControl colorA_;
    ColorControl colorB_;
};

}  // namespace qplug
