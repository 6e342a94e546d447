// The "Animation" class: components driven by the current frame, so that a
// texture file animates.

#include <cmath>

#include "common/pattern_component.h"

namespace qplug {
namespace {

constexpr float kTwoPi = 6.2831853f;

// A value that cycles every Period frames ("Shape": 0 sine, 1 saw,
// 2 triangle, 3 square), shifted by Phase (in periods) and scaled by
// Trigger: link Trigger to one of the document's triggers to switch or ramp
// the animation. Answers the same everywhere in space: a generator.
class FrameWave : public PatternComponent {
  public:
    FrameWave(QMNode node, int32_t output)
        : PatternComponent(node, output, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}),
          period_(attach_.Float("Period", 24.0f, 0.001f, 1e6f)),
          phase_(attach_.Float("Phase", 0.0f, -1e6f, 1e6f)),
          shape_(attach_.Int("Shape", 0, 0, 3)),
          trigger_(attach_.Percent("Trigger", 1.0f)) {
        host.makeGenerator(node);
    }

    static float Wave(int32_t shape, float t) {
        switch (shape) {
            case 1:
                return t;
            case 2:
                return 1.0f - std::fabs(2.0f * t - 1.0f);
            case 3:
                return t < 0.5f ? 1.0f : 0.0f;
            default:
                return 0.5f - 0.5f * std::cos(kTwoPi * t);
        }
    }

  protected:
    float Value(QMSampleRecord& s) override {
        const float frame = s.frame;
        const float t = Fract((std::isfinite(frame) ? frame : 0.0f) / period_.Get() + phase_.Get());
        return Wave(shape_.Get(), t) * trigger_.Get();
    }

  private:
    FloatControl period_;
    FloatControl phase_;
    IntControl shape_;
    PercentControl trigger_;
};

// Moves its input through space with the frames: Input is evaluated at the
// point minus Velocity times the frame, times Trigger (so a trigger can start
// and stop the drift).
class Drift : public Component {
  public:
    Drift(QMNode node, int32_t output)
        : Component(node, output),
          input_(attach_.Color("Input", {0.5f, 0.5f, 0.5f}, false)),
          vx_(attach_.Float("Velocity_X", 0.01f, -1e4f, 1e4f)),
          vy_(attach_.Float("Velocity_Y", 0.0f, -1e4f, 1e4f)),
          vz_(attach_.Float("Velocity_Z", 0.0f, -1e4f, 1e4f)),
          trigger_(attach_.Percent("Trigger", 1.0f)) {}

    QMColor Evaluate(QMSampleRecord& s) override {
        const float frame = s.frame;
        const float t = (std::isfinite(frame) ? frame : 0.0f) * trigger_.Get();
        const QMVec3 point = s.point, texturePoint = s.texturePoint;
        const QMVec3 d{vx_.Get() * t, vy_.Get() * t, vz_.Get() * t};
        s.point = {point.x - d.x, point.y - d.y, point.z - d.z};
        s.texturePoint = {texturePoint.x - d.x, texturePoint.y - d.y, texturePoint.z - d.z};
        const QMColor c = input_.Get();
        s.point = point;
        s.texturePoint = texturePoint;
        return Answer(c);
    }

  private:
    ColorControl input_;
    FloatControl vx_;
    FloatControl vy_;
    FloatControl vz_;
    PercentControl trigger_;
};

const ComponentEntry kAnimation[] = {{"Frame_Wave", &Make<FrameWave>}, {"Drift", &Make<Drift>}};
const ClassEntry kClasses[] = {{"Animation", kAnimation, 2}};
const LibraryEntry kLibrary{kClasses, 1};

}  // namespace

const LibraryEntry& ThisLibrary() {
    return kLibrary;
}

}  // namespace qplug
