// The "Math" class: one operation between two operands, on floats (linked
// from bump nodes), percents (linked from percent nodes) or colours (per
// channel).

#include <cmath>

#include "color/math.h"
#include "common/color_math.h"

namespace qplug {

float ApplyMath(MathOperation op, float a, float b, const MathRange& range) {
    float result = 0.0f;
    switch (op) {
        case MathOperation::kAdd:
            result = a + b;
            break;
        case MathOperation::kSubtract:
            result = a - b;
            break;
        case MathOperation::kMultiply:
            result = a * b;
            break;
        case MathOperation::kDivide:
            result = b == 0.0f ? 0.0f : a / b;
            break;
        case MathOperation::kPower:
            // A negative base has a real power only for a whole exponent.
            if ((a < 0.0f && b != std::floor(b)) || (a == 0.0f && b < 0.0f)) {
                result = 0.0f;
            } else {
                result = std::pow(a, b);
            }
            break;
        case MathOperation::kMinimum:
            result = std::min(a, b);
            break;
        case MathOperation::kMaximum:
            result = std::max(a, b);
            break;
        case MathOperation::kRemap: {
            // An empty input range is a step at it.
            const float width = range.inMax - range.inMin;
            if (width == 0.0f) {
                result = a < range.inMin ? range.outMin : range.outMax;
            } else {
                result = range.outMin + (a - range.inMin) / width * (range.outMax - range.outMin);
            }
            break;
        }
        case MathOperation::kClamp: {
            const float lo = std::min(range.inMin, range.inMax);
            const float hi = std::max(range.inMin, range.inMax);
            result = a < lo ? lo : (a > hi ? hi : a);
            break;
        }
        case MathOperation::kSmoothStep: {
            const float width = range.inMax - range.inMin;
            if (width == 0.0f) {
                result = a < range.inMin ? 0.0f : 1.0f;
            } else {
                const float t = Clamp01((a - range.inMin) / width);
                result = t * t * (3.0f - 2.0f * t);
            }
            break;
        }
        case MathOperation::kModulo:
            // Floored: the result has the sign of b, so a pattern repeats
            // the same way on both sides of 0.
            if (b == 0.0f) {
                result = 0.0f;
            } else {
                result = std::fmod(a, b);
                if (result != 0.0f && (result < 0.0f) != (b < 0.0f)) {
                    result += b;
                }
            }
            break;
        case MathOperation::kAbsolute:
            result = std::fabs(a);
            break;
    }
    return std::isfinite(result) ? result : 0.0f;
}

namespace {

// Operation and the four range values every variant shares; B, the
// in-range and the out-range are shown to editors only for the operations
// that use them.
class MathComponent : public Component {
  public:
    MathComponent(QMNode node, int32_t output)
        : Component(node, output),
          operation_(attach_.Int("Operation", 0, 0, kMathOperations - 1)) {}

    void Update(QMControl) override {
        const auto op = Operation();
        const bool unary = op == MathOperation::kAbsolute || op == MathOperation::kRemap ||
                           op == MathOperation::kClamp || op == MathOperation::kSmoothStep;
        const bool inRange = op == MathOperation::kRemap || op == MathOperation::kClamp ||
                             op == MathOperation::kSmoothStep;
        Enable(BHandle(), !unary);
        Enable(inMin_.handle, inRange);
        Enable(inMax_.handle, inRange);
        Enable(outMin_.handle, op == MathOperation::kRemap);
        Enable(outMax_.handle, op == MathOperation::kRemap);
    }

  protected:
    // Attaches the range controls, after the derived class's operands.
    void AttachRange() {
        inMin_ = attach_.Float("In_Min", 0.0f, -1e6f, 1e6f);
        inMax_ = attach_.Float("In_Max", 1.0f, -1e6f, 1e6f);
        outMin_ = attach_.Float("Out_Min", 0.0f, -1e6f, 1e6f);
        outMax_ = attach_.Float("Out_Max", 1.0f, -1e6f, 1e6f);
    }

    MathOperation Operation() const { return static_cast<MathOperation>(operation_.Get()); }
    MathRange Range() const { return {inMin_.Get(), inMax_.Get(), outMin_.Get(), outMax_.Get()}; }

    // A single value: as it is on a bump node, clamped to 0 to 1 on the
    // others.
    QMColor Single(float v) const { return Grey(output() == QM_OUTPUT_BUMP ? v : Clamp01(v)); }

    virtual QMControl BHandle() const = 0;

  private:
    void Enable(QMControl control, bool enabled) {
        if (control != nullptr) {
            host.setEnable(node(), control, enabled ? 1 : 0);
        }
    }

    IntControl operation_;
    FloatControl inMin_;
    FloatControl inMax_;
    FloatControl outMin_;
    FloatControl outMax_;
};

class MathFloat : public MathComponent {
  public:
    MathFloat(QMNode node, int32_t output)
        : MathComponent(node, output),
          a_(attach_.Float("A", 0.5f, -1e6f, 1e6f)),
          b_(attach_.Float("B", 0.5f, -1e6f, 1e6f)) {
        AttachRange();
    }

    QMColor Evaluate(QMSampleRecord&) override {
        return Single(ApplyMath(Operation(), a_.Get(), b_.Get(), Range()));
    }

  protected:
    QMControl BHandle() const override { return b_.handle; }

  private:
    FloatControl a_;
    FloatControl b_;
};

class MathPercent : public MathComponent {
  public:
    MathPercent(QMNode node, int32_t output)
        : MathComponent(node, output),
          a_(attach_.Percent("A", 0.5f)),
          b_(attach_.Percent("B", 0.5f)) {
        AttachRange();
    }

    QMColor Evaluate(QMSampleRecord&) override {
        return Single(ApplyMath(Operation(), a_.Get(), b_.Get(), Range()));
    }

  protected:
    QMControl BHandle() const override { return b_.handle; }

  private:
    PercentControl a_;
    PercentControl b_;
};

// Per channel, with one range for all three; the result is clamped to 0 to 1.
class MathColor : public MathComponent {
  public:
    MathColor(QMNode node, int32_t output)
        : MathComponent(node, output),
          a_(attach_.Color("A", {0.5f, 0.5f, 0.5f})),
          b_(attach_.Color("B", {0.5f, 0.5f, 0.5f})) {
        AttachRange();
    }

    QMColor Evaluate(QMSampleRecord&) override {
        const QMColor a = a_.Get(), b = b_.Get();
        const MathOperation op = Operation();
        const MathRange range = Range();
        return Answer(
            Clamp01(QMColor{ApplyMath(op, a.r, b.r, range), ApplyMath(op, a.g, b.g, range),
                            ApplyMath(op, a.b, b.b, range)}));
    }

  protected:
    QMControl BHandle() const override { return b_.handle; }

  private:
    ColorControl a_;
    ColorControl b_;
};

}  // namespace

Component* MakeMathFloat(QMNode node, int32_t output) {
    return Make<MathFloat>(node, output);
}
Component* MakeMathPercent(QMNode node, int32_t output) {
    return Make<MathPercent>(node, output);
}
Component* MakeMathColor(QMNode node, int32_t output) {
    return Make<MathColor>(node, output);
}

}  // namespace qplug
