// Cell_Offset: evaluates its input at a point moved, turned and scaled by
// amounts drawn from the value of its Cell control, so that each cell of a
// pattern (a Bricks_Cells identifier linked to Cell) shows its own piece of
// the input. As the warp does, it changes the sample's point while it reads
// the input and puts it back.

#include <bit>
#include <cmath>

#include "common/hash.h"
#include "space/space.h"

namespace qplug {
namespace {

constexpr float kTwoPi = 6.28318530718f;

class CellOffset : public Component {
  public:
    CellOffset(QMNode node, int32_t output)
        : Component(node, output),
          input_(attach_.Color("Input", {0.5f, 0.5f, 0.5f}, false)),
          cell_(attach_.Float("Cell", 0.0f, -1e6f, 1e6f)),
          shift_(attach_.Float("Shift", 1.0f, 0.0f, 10000.0f)),
          turn_(attach_.Float("Turn", 0.0f, 0.0f, 1.0f)),
          scaleVariation_(attach_.Float("Scale_Variation", 0.0f, 0.0f, 0.99f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

    QMColor Evaluate(QMSampleRecord& s) override {
        // The cell is read at the sample as it came; every distinct value
        // (0 and -0 alike) draws its own amounts.
        const float cell = cell_.Get();
        const auto key = static_cast<int32_t>(std::bit_cast<uint32_t>(cell == 0.0f ? 0.0f : cell));
        const auto seed = static_cast<uint32_t>(seed_.Get());
        auto signedUnit = [&](int32_t which) {
            return 2.0f * HashUnit(Hash3(key, which, 0, seed)) - 1.0f;
        };
        const float shift = shift_.Get();
        const QMVec3 offset{shift * signedUnit(0), shift * signedUnit(1), shift * signedUnit(2)};
        const float angle = kTwoPi * turn_.Get() * signedUnit(3);
        const float k = 1.0f + scaleVariation_.Get() * signedUnit(4);
        const float c = k * std::cos(angle), sn = k * std::sin(angle);
        auto moved = [&](QMVec3 p) {
            return QMVec3{c * p.x - sn * p.y + offset.x, sn * p.x + c * p.y + offset.y,
                          k * p.z + offset.z};
        };
        const QMVec3 point = s.point, texturePoint = s.texturePoint;
        s.point = moved(point);
        s.texturePoint = moved(texturePoint);
        const QMColor result = input_.Get();
        s.point = point;
        s.texturePoint = texturePoint;
        return Answer(result);
    }

  private:
    ColorControl input_;
    FloatControl cell_;
    FloatControl shift_;
    FloatControl turn_;
    FloatControl scaleVariation_;
    IntControl seed_;
};

}  // namespace

Component* MakeCellOffset(QMNode node, int32_t output) {
    return Make<CellOffset>(node, output);
}

}  // namespace qplug
