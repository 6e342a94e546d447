// Checker and bricks: patterns that repeat on a grid.

#include "common/hash.h"
#include "common/pattern_component.h"
#include "patterns/patterns.h"

namespace qplug {
namespace {

// Cubes of side 1 / Scale alternating between 0 and 1.
class Checker : public PatternComponent {
  public:
    Checker(QMNode node, int32_t output)
        : PatternComponent(node, output, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}),
          scale_(attach_.Float("Scale", 4.0f, 0.0001f, 10000.0f)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const float k = scale_.Get();
        const int32_t sum =
            Cell(s.texturePoint.x * k) + Cell(s.texturePoint.y * k) + Cell(s.texturePoint.z * k);
        return static_cast<float>(sum & 1);
    }

  private:
    FloatControl scale_;
};

// Bricks in the x-y plane: rows of height Brick_Height, each moved by
// Row_Offset brick widths from the one below, with mortar of width Mortar
// around every brick. The value is 0 in the mortar and rises to 1 over Bevel
// inside the brick; on colour nodes each brick's colour varies by Variation.
class Bricks : public Component {
  public:
    Bricks(QMNode node, int32_t output)
        : Component(node, output),
          brick_(attach_.Color("Color_Brick", FromBytes(158, 66, 41))),
          mortar_(attach_.Color("Color_Mortar", FromBytes(199, 194, 179))),
          width_(attach_.Float("Brick_Width", 0.25f, 0.0001f, 10000.0f)),
          height_(attach_.Float("Brick_Height", 0.1f, 0.0001f, 10000.0f)),
          mortarWidth_(attach_.Float("Mortar", 0.01f, 0.0f, 10000.0f)),
          offset_(attach_.Float("Row_Offset", 0.5f, 0.0f, 1.0f)),
          bevel_(attach_.Float("Bevel", 0.0f, 0.0f, 10000.0f)),
          variation_(attach_.Float("Variation", 0.2f, 0.0f, 1.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

    QMColor Evaluate(QMSampleRecord& s) override {
        const float w = width_.Get(), h = height_.Get();
        const int32_t row = Cell(s.texturePoint.y / h);
        const float shifted = s.texturePoint.x + static_cast<float>(row) * offset_.Get() * w;
        const int32_t column = Cell(shifted / w);
        const float u = shifted - static_cast<float>(column) * w;
        const float v = s.texturePoint.y - static_cast<float>(row) * h;
        const float edge = std::min(std::min(u, w - u), std::min(v, h - v));
        const float inside = edge - 0.5f * mortarWidth_.Get();
        float value;
        if (inside < 0.0f) {
            value = 0.0f;
        } else {
            const float bevel = bevel_.Get();
            value = bevel > 0.0f ? Smoothstep(0.0f, bevel, inside) : 1.0f;
        }
        if (output() != QM_OUTPUT_COLOR) {
            return Grey(value);
        }
        const float shade =
            1.0f +
            variation_.Get() *
                (2.0f * HashUnit(Hash3(column, row, 0, static_cast<uint32_t>(seed_.Get()))) - 1.0f);
        const QMColor b = brick_.Get();
        return Clamp01(Mix(mortar_.Get(), {b.r * shade, b.g * shade, b.b * shade}, value));
    }

  private:
    ColorControl brick_;
    ColorControl mortar_;
    FloatControl width_;
    FloatControl height_;
    FloatControl mortarWidth_;
    FloatControl offset_;
    FloatControl bevel_;
    FloatControl variation_;
    IntControl seed_;
};

}  // namespace

Component* MakeChecker(QMNode node, int32_t output) {
    return Make<Checker>(node, output);
}
Component* MakeBricks(QMNode node, int32_t output) {
    return Make<Bricks>(node, output);
}

}  // namespace qplug
