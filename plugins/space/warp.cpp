// The warp: evaluates its input at a point displaced by a noise vector.
//
// A component cannot hand its input a sample of its own: reading a linked
// control evaluates the producer at this node's sample record as it stands.
// So the warp moves the record's point (and texture point) by the noise
// vector, reads Input, and puts the point back before it returns.

#include "common/component.h"
#include "common/host.h"
#include "common/noise.h"
#include "space/space.h"

namespace qplug {
namespace {

class Warp : public Component {
  public:
    Warp(QMNode node, int32_t output)
        : Component(node, output),
          input_(attach_.Color("Input", {0.5f, 0.5f, 0.5f}, false)),
          amount_(attach_.Float("Amount", 0.2f, 0.0f, 1000.0f)),
          scale_(attach_.Float("Scale", 1.0f, 0.0001f, 10000.0f)),
          octaves_(attach_.Float("Octaves", 3.0f, 1.0f, 8.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

    QMColor Evaluate(QMSampleRecord& s) override {
        const QMVec3 point = s.point, texturePoint = s.texturePoint;
        const float k = scale_.Get(), amount = amount_.Get();
        const float sampleSize = s.sampleSize;
        const Fractal f{octaves_.Get(), 2.0f, 0.5f, sampleSize > 0.0f ? sampleSize * k : 0.0f};
        const QMVec3 d =
            fractal_.FbmVector({texturePoint.x * k, texturePoint.y * k, texturePoint.z * k}, f,
                               static_cast<uint32_t>(seed_.Get()));
        s.point = {point.x + amount * d.x, point.y + amount * d.y, point.z + amount * d.z};
        s.texturePoint = {texturePoint.x + amount * d.x, texturePoint.y + amount * d.y,
                          texturePoint.z + amount * d.z};
        const QMColor c = input_.Get();
        s.point = point;
        s.texturePoint = texturePoint;
        return Answer(c);
    }

  private:
    FractalNoise fractal_;
    ColorControl input_;
    FloatControl amount_;
    FloatControl scale_;
    FloatControl octaves_;
    IntControl seed_;
};

}  // namespace

Component* MakeWarp(QMNode node, int32_t output) {
    return Make<Warp>(node, output);
}

}  // namespace qplug
