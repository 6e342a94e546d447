// Patterns of bands along an axis or around one: stripes, waves, wood rings
// and marble veins, and cellular spots.

#include <cmath>

#include "common/noise.h"
#include "common/pattern_component.h"
#include "patterns/patterns.h"

namespace qplug {
namespace {

constexpr float kTwoPi = 6.2831853f;

float Axis(const QMVec3& p, int32_t axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// Square stripes across "Axis" (0 x, 1 y, 2 z): Frequency stripes per unit,
// each the fraction Width of its period at value 1, with edges softened over
// Softness (a fraction of the period).
class Stripes : public PatternComponent {
  public:
    Stripes(QMNode node, int32_t output)
        : PatternComponent(node, output, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}),
          frequency_(attach_.Float("Frequency", 4.0f, 0.0f, 10000.0f)),
          axis_(attach_.Int("Axis", 0, 0, 2)),
          width_(attach_.Float("Width", 0.5f, 0.0f, 1.0f)),
          softness_(attach_.Float("Softness", 0.02f, 0.0f, 0.5f)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const float t = Fract(Axis(s.texturePoint, axis_.Get()) * frequency_.Get());
        const float width = width_.Get(), soft = softness_.Get();
        if (soft <= 0.0f) {
            return t < width ? 1.0f : 0.0f;
        }
        // Rises over [0, soft], falls over [width, width + soft]; the fall
        // of the previous period reaches into this one from t = width + soft - 1.
        const float rise = Smoothstep(0.0f, soft, t);
        const float fall = 1.0f - Smoothstep(width, width + soft, t);
        const float wrapped = 1.0f - Smoothstep(width - 1.0f, width + soft - 1.0f, t);
        return std::max(rise * fall, wrapped);
    }

  private:
    FloatControl frequency_;
    IntControl axis_;
    FloatControl width_;
    FloatControl softness_;
};

// Sine waves: "Shape" 0 runs along x, 1 rings out from the z axis. The wave
// front bends by Amplitude (in periods) with a sine of Bend_Frequency across
// it; Phase (in periods) moves the waves, for animation.
class Waves : public PatternComponent {
  public:
    Waves(QMNode node, int32_t output)
        : PatternComponent(node, output, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}),
          frequency_(attach_.Float("Frequency", 4.0f, 0.0f, 10000.0f)),
          shape_(attach_.Int("Shape", 0, 0, 1)),
          amplitude_(attach_.Float("Amplitude", 0.0f, 0.0f, 100.0f)),
          bend_(attach_.Float("Bend_Frequency", 1.0f, 0.0f, 10000.0f)),
          phase_(attach_.Float("Phase", 0.0f, -1e6f, 1e6f)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const QMVec3& p = s.texturePoint;
        float along, across;
        if (shape_.Get() == 1) {
            along = std::sqrt(p.x * p.x + p.y * p.y);
            across = std::atan2(p.y, p.x) / kTwoPi;
        } else {
            along = p.x;
            across = p.y;
        }
        const float bend = amplitude_.Get() * std::sin(kTwoPi * bend_.Get() * across);
        return 0.5f + 0.5f * std::cos(kTwoPi * (along * frequency_.Get() + bend - phase_.Get()));
    }

  private:
    FloatControl frequency_;
    IntControl shape_;
    FloatControl amplitude_;
    FloatControl bend_;
    FloatControl phase_;
};

// Growth rings around the z axis, Ring_Frequency per unit, their radius
// perturbed by Grain times fBm at Grain_Scale; Sharpness narrows the dark
// late wood. Value 0 at a ring (Color_A), 1 between rings (Color_B).
class Wood : public PatternComponent {
  public:
    Wood(QMNode node, int32_t output)
        : PatternComponent(node, output, FromBytes(115, 64, 28), FromBytes(219, 168, 107)),
          frequency_(attach_.Float("Ring_Frequency", 8.0f, 0.0f, 10000.0f)),
          grain_(attach_.Float("Grain", 0.3f, 0.0f, 100.0f)),
          grainScale_(attach_.Float("Grain_Scale", 2.0f, 0.0001f, 10000.0f)),
          sharpness_(attach_.Float("Sharpness", 1.0f, 0.05f, 20.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const QMVec3& p = s.texturePoint;
        float r = std::sqrt(p.x * p.x + p.y * p.y);
        const float grain = grain_.Get();
        if (grain > 0.0f) {
            const float k = grainScale_.Get();
            const Fractal f{4.0f, 2.0f, 0.5f, SampleSize(s) * k};
            r += grain *
                 fractal_.Fbm({p.x * k, p.y * k, p.z * k}, f, static_cast<uint32_t>(seed_.Get()));
        }
        const float t = Fract(r * frequency_.Get());
        return std::pow(0.5f - 0.5f * std::cos(kTwoPi * t), 1.0f / sharpness_.Get());
    }

  private:
    FractalNoise fractal_;
    FloatControl frequency_;
    FloatControl grain_;
    FloatControl grainScale_;
    FloatControl sharpness_;
    IntControl seed_;
};

// Veins across x, Frequency per unit, pushed about by Turbulence times fBm
// (Octaves of it) at Turbulence_Scale; value 1 on a vein (Color_B), falling
// off with Vein_Sharpness.
class Marble : public PatternComponent {
  public:
    Marble(QMNode node, int32_t output)
        : PatternComponent(node, output, FromBytes(235, 232, 224), FromBytes(82, 84, 97)),
          frequency_(attach_.Float("Frequency", 2.0f, 0.0f, 10000.0f)),
          turbulence_(attach_.Float("Turbulence", 2.0f, 0.0f, 100.0f)),
          turbulenceScale_(attach_.Float("Turbulence_Scale", 1.0f, 0.0001f, 10000.0f)),
          octaves_(attach_.Float("Octaves", 5.0f, 1.0f, 12.0f)),
          sharpness_(attach_.Float("Vein_Sharpness", 4.0f, 0.1f, 100.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const QMVec3& p = s.texturePoint;
        float phase = p.x * frequency_.Get();
        const float turbulence = turbulence_.Get();
        if (turbulence > 0.0f) {
            const float k = turbulenceScale_.Get();
            const Fractal f{octaves_.Get(), 2.0f, 0.5f, SampleSize(s) * k};
            phase += turbulence * fractal_.Fbm({p.x * k, p.y * k, p.z * k}, f,
                                               static_cast<uint32_t>(seed_.Get()));
        }
        return std::pow(1.0f - std::fabs(std::sin(3.14159265f * phase)), sharpness_.Get());
    }

  private:
    FractalNoise fractal_;
    FloatControl frequency_;
    FloatControl turbulence_;
    FloatControl turbulenceScale_;
    FloatControl octaves_;
    FloatControl sharpness_;
    IntControl seed_;
};

// Round spots of Radius (in cells, 1 / Scale units) around cellular feature
// points, edges softened over Softness; value 1 inside a spot (Color_B).
class Spots : public PatternComponent {
  public:
    Spots(QMNode node, int32_t output)
        : PatternComponent(node, output, FromBytes(26, 26, 26), FromBytes(242, 217, 77)),
          scale_(attach_.Float("Scale", 4.0f, 0.0001f, 10000.0f)),
          radius_(attach_.Float("Radius", 0.3f, 0.0f, 1.0f)),
          softness_(attach_.Float("Softness", 0.05f, 0.0f, 1.0f)),
          jitter_(attach_.Float("Jitter", 0.6f, 0.0f, 1.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const float k = scale_.Get();
        const QMVec3 p{s.texturePoint.x * k, s.texturePoint.y * k, s.texturePoint.z * k};
        const float f1 =
            Cellular(p, jitter_.Get(), Distance::kEuclidean, static_cast<uint32_t>(seed_.Get())).f1;
        const float r = radius_.Get();
        return 1.0f - Smoothstep(r - softness_.Get(), r, f1);
    }

  private:
    FloatControl scale_;
    FloatControl radius_;
    FloatControl softness_;
    FloatControl jitter_;
    IntControl seed_;
};

}  // namespace

Component* MakeStripes(QMNode node, int32_t output) {
    return Make<Stripes>(node, output);
}
Component* MakeWaves(QMNode node, int32_t output) {
    return Make<Waves>(node, output);
}
Component* MakeWood(QMNode node, int32_t output) {
    return Make<Wood>(node, output);
}
Component* MakeMarble(QMNode node, int32_t output) {
    return Make<Marble>(node, output);
}
Component* MakeSpots(QMNode node, int32_t output) {
    return Make<Spots>(node, output);
}

}  // namespace qplug
