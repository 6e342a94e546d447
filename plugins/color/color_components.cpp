// The "Color" class: a gradient through a curve, mix, blend modes, colour
// adjustment, threshold, steps and a ramp of colour stops. Their inputs are
// linkable controls, so a texture feeds them from other nodes. The library
// also offers the "Math" class (math_components.cpp).

#include <cmath>

#include "color/math.h"
#include "color/ramp.h"
#include "common/color_math.h"
#include "common/component.h"
#include "common/pattern_component.h"

namespace qplug {
namespace {

const QMColor kBlack{0.0f, 0.0f, 0.0f};
const QMColor kWhite{1.0f, 1.0f, 1.0f};

// Maps the percent Input through the node's spline ("B-Spline", used when
// Use_Curve is set; a straight ramp otherwise) to the mix of Color_A and
// Color_B.
class Gradient : public PatternComponent {
  public:
    Gradient(QMNode node, int32_t output)
        : PatternComponent(node, output, kBlack, kWhite),
          input_(attach_.Percent("Input", 0.5f)),
          useCurve_(attach_.Bool("Use_Curve", false)),
          curve_(attach_.Spline("B-Spline")) {}

    // The curve is shown to editors only while it is used.
    void Update(QMControl) override {
        if (curve_.handle) {
            host.setEnable(node(), curve_.handle, useCurve_.Get() ? 1 : 0);
        }
    }

  protected:
    float Value(QMSampleRecord&) override {
        const float t = input_.Get();
        return useCurve_.Get() ? Clamp01(curve_.Get(t)) : t;
    }

  private:
    PercentControl input_;
    BoolControl useCurve_;
    SplineControl curve_;
};

// Color_A to Color_B by Amount. On percent and bump nodes: the value
// (largest channel) of the mixed colour.
class MixColors : public Component {
  public:
    MixColors(QMNode node, int32_t output)
        : Component(node, output),
          a_(attach_.Color("Color_A", kBlack)),
          b_(attach_.Color("Color_B", kWhite)),
          amount_(attach_.Percent("Amount", 0.5f)) {}

    QMColor Evaluate(QMSampleRecord&) override {
        return Answer(Mix(a_.Get(), b_.Get(), amount_.Get()));
    }

  private:
    ColorControl a_;
    ColorControl b_;
    PercentControl amount_;
};

// Layer over Base in one of six modes ("Mode": 0 add, 1 multiply, 2 screen,
// 3 difference, 4 minimum, 5 maximum), by Amount.
class Blend : public Component {
  public:
    Blend(QMNode node, int32_t output)
        : Component(node, output),
          base_(attach_.Color("Base", kBlack)),
          layer_(attach_.Color("Layer", kWhite)),
          mode_(attach_.Int("Mode", 0, 0, 5)),
          amount_(attach_.Percent("Amount", 1.0f)) {}

    static float Apply(int32_t mode, float a, float b) {
        switch (mode) {
            case 1:
                return a * b;
            case 2:
                return 1.0f - (1.0f - a) * (1.0f - b);
            case 3:
                return std::fabs(a - b);
            case 4:
                return std::min(a, b);
            case 5:
                return std::max(a, b);
            default:
                return a + b;
        }
    }

    QMColor Evaluate(QMSampleRecord&) override {
        const QMColor a = base_.Get(), b = layer_.Get();
        const int32_t mode = mode_.Get();
        // The blend is clamped before it is mixed over the base.
        const QMColor blended =
            Clamp01(QMColor{Apply(mode, a.r, b.r), Apply(mode, a.g, b.g), Apply(mode, a.b, b.b)});
        return Answer(Mix(a, blended, amount_.Get()));
    }

  private:
    ColorControl base_;
    ColorControl layer_;
    IntControl mode_;
    PercentControl amount_;
};

// Hue shift (turns), saturation and value factors, then contrast about the
// middle grey, then gamma, then (optionally) inversion; the result is clamped
// to 0 to 1.
class Adjust : public Component {
  public:
    Adjust(QMNode node, int32_t output)
        : Component(node, output),
          input_(attach_.Color("Input", {0.5f, 0.5f, 0.5f}, false)),
          hue_(attach_.Float("Hue", 0.0f, -1.0f, 1.0f)),
          saturation_(attach_.Float("Saturation", 1.0f, 0.0f, 4.0f)),
          value_(attach_.Float("Value", 1.0f, 0.0f, 4.0f)),
          contrast_(attach_.Float("Contrast", 1.0f, 0.0f, 4.0f)),
          gamma_(attach_.Float("Gamma", 1.0f, 0.05f, 20.0f)),
          invert_(attach_.Bool("Invert", false)) {}

    QMColor Evaluate(QMSampleRecord&) override {
        Hsv hsv = ToHsv(Clamp01(input_.Get()));
        hsv.h += hue_.Get();
        hsv.s *= saturation_.Get();
        hsv.v *= value_.Get();
        QMColor c = FromHsv(hsv);
        const float contrast = contrast_.Get(), inverseGamma = 1.0f / gamma_.Get();
        const bool invert = invert_.Get();
        for (float* channel : {&c.r, &c.g, &c.b}) {
            float v = Clamp01(0.5f + (*channel - 0.5f) * contrast);
            v = std::pow(v, inverseGamma);
            *channel = invert ? 1.0f - v : v;
        }
        return Answer(c);
    }

  private:
    ColorControl input_;
    FloatControl hue_;
    FloatControl saturation_;
    FloatControl value_;
    FloatControl contrast_;
    FloatControl gamma_;
    BoolControl invert_;
};

// Color_B where Input is at or above Level, Color_A below, with the edge
// softened over Softness (centred on the level).
class Threshold : public PatternComponent {
  public:
    Threshold(QMNode node, int32_t output)
        : PatternComponent(node, output, kBlack, kWhite),
          input_(attach_.Percent("Input", 0.5f)),
          level_(attach_.Float("Level", 0.5f, 0.0f, 1.0f)),
          softness_(attach_.Float("Softness", 0.0f, 0.0f, 1.0f)) {}

  protected:
    float Value(QMSampleRecord&) override {
        const float v = input_.Get(), level = level_.Get(), soft = softness_.Get();
        if (soft <= 0.0f) {
            return v >= level ? 1.0f : 0.0f;
        }
        return Smoothstep(level - 0.5f * soft, level + 0.5f * soft, v);
    }

  private:
    PercentControl input_;
    FloatControl level_;
    FloatControl softness_;
};

// Input quantized to Steps levels from 0 to 1: input in [k/n, (k+1)/n) gives
// k / (n - 1), and 1 gives 1.
class Steps : public PatternComponent {
  public:
    Steps(QMNode node, int32_t output)
        : PatternComponent(node, output, kBlack, kWhite),
          input_(attach_.Percent("Input", 0.5f)),
          steps_(attach_.Int("Steps", 4, 2, 256)) {}

  protected:
    float Value(QMSampleRecord&) override {
        const int32_t n = steps_.Get();
        const int32_t k =
            std::min(n - 1, static_cast<int32_t>(input_.Get() * static_cast<float>(n)));
        return static_cast<float>(k) / static_cast<float>(n - 1);
    }

  private:
    PercentControl input_;
    IntControl steps_;
};

const ComponentEntry kColor[] = {
    {"Gradient", &Make<Gradient>}, {"Mix", &Make<MixColors>},       {"Blend", &Make<Blend>},
    {"Adjust", &Make<Adjust>},     {"Threshold", &Make<Threshold>}, {"Steps", &Make<Steps>},
    {"Ramp", &MakeRamp},
};
const ComponentEntry kMath[] = {
    {"Float", &MakeMathFloat}, {"Percent", &MakeMathPercent}, {"Color", &MakeMathColor}};
const ClassEntry kClasses[] = {{"Color", kColor, static_cast<int32_t>(std::size(kColor))},
                               {"Math", kMath, static_cast<int32_t>(std::size(kMath))}};
const LibraryEntry kLibrary{kClasses, 2};

}  // namespace

const LibraryEntry& ThisLibrary() {
    return kLibrary;
}

}  // namespace qplug
