// Checker and bricks: patterns that repeat on a grid, and their cells.

#include "common/cell_component.h"
#include "common/hash.h"
#include "common/pattern_component.h"
#include "patterns/patterns.h"

namespace qplug {
namespace {

// The brick a point of the x-y plane is in, and the point's place inside it
// (0 to width along u, 0 to height along v).
struct BrickPlace {
    int32_t column, row;
    float u, v;
};

BrickPlace PlaceInBricks(float x, float y, float w, float h, float rowOffset) {
    const int32_t row = Cell(y / h);
    const float shifted = x + static_cast<float>(row) * rowOffset * w;
    const int32_t column = Cell(shifted / w);
    return {column, row, shifted - static_cast<float>(column) * w, y - static_cast<float>(row) * h};
}

// The hash of a brick: the one whose unit value varies its colour.
uint32_t BrickHash(const BrickPlace& b, int32_t seed) {
    return Hash3(b.column, b.row, 0, static_cast<uint32_t>(seed));
}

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
        const BrickPlace place =
            PlaceInBricks(s.texturePoint.x, s.texturePoint.y, w, h, offset_.Get());
        const float u = place.u, v = place.v;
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
            1.0f + variation_.Get() * (2.0f * CellRandom(BrickHash(place, seed_.Get())) - 1.0f);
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

// The cells of Bricks (the mortar belongs to the brick whose cell it is in):
// the same geometry controls, so a Bricks_Cells beside a Bricks of the same
// values and seed gives each brick the value that varies its colour.
class BricksCells : public CellComponent {
  public:
    BricksCells(QMNode node, int32_t output)
        : CellComponent(node, output),
          width_(attach_.Float("Brick_Width", 0.25f, 0.0001f, 10000.0f)),
          height_(attach_.Float("Brick_Height", 0.1f, 0.0001f, 10000.0f)),
          offset_(attach_.Float("Row_Offset", 0.5f, 0.0f, 1.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

  protected:
    uint32_t CellHash(const QMSampleRecord& s) override {
        return BrickHash(PlaceInBricks(s.texturePoint.x, s.texturePoint.y, width_.Get(),
                                       height_.Get(), offset_.Get()),
                         seed_.Get());
    }

  private:
    FloatControl width_;
    FloatControl height_;
    FloatControl offset_;
    IntControl seed_;
};

// The cubes of Checker.
class CheckerCells : public CellComponent {
  public:
    CheckerCells(QMNode node, int32_t output)
        : CellComponent(node, output),
          scale_(attach_.Float("Scale", 4.0f, 0.0001f, 10000.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

  protected:
    uint32_t CellHash(const QMSampleRecord& s) override {
        const float k = scale_.Get();
        return Hash3(Cell(s.texturePoint.x * k), Cell(s.texturePoint.y * k),
                     Cell(s.texturePoint.z * k), static_cast<uint32_t>(seed_.Get()));
    }

  private:
    FloatControl scale_;
    IntControl seed_;
};

}  // namespace

Component* MakeBricksCells(QMNode node, int32_t output) {
    return Make<BricksCells>(node, output);
}
Component* MakeCheckerCells(QMNode node, int32_t output) {
    return Make<CheckerCells>(node, output);
}
Component* MakeChecker(QMNode node, int32_t output) {
    return Make<Checker>(node, output);
}
Component* MakeBricks(QMNode node, int32_t output) {
    return Make<Bricks>(node, output);
}

}  // namespace qplug
