#pragma once

// The shape of the per-cell components (Bricks_Cells, Checker_Cells,
// Cellular_Cells): each point belongs to one cell of its pattern, and the
// component answers that cell's random value or its identifier, both taken
// from a hash of the cell's integer coordinates, so every point of a cell
// answers the same.

#include "common/color_math.h"
#include "common/component.h"
#include "common/hash.h"

namespace qplug {

// A cell's random value, 0 to 1 (below 1).
inline float CellRandom(uint32_t cellHash) {
    return HashUnit(cellHash);
}

// A cell's identifier: a whole number from 0 to kMaxCellIdentifier, mixed
// once more so that it does not follow the random value.
constexpr float kMaxCellIdentifier = 65535.0f;
inline float CellIdentifier(uint32_t cellHash) {
    return static_cast<float>(Mix32(cellHash) & 0xffffu);
}

class CellComponent : public Component {
  public:
    // Attaches "Color_A", "Color_B" and "Output" (0 the random value, 1 the
    // identifier), then the derived class its own controls.
    CellComponent(QMNode node, int32_t output)
        : Component(node, output),
          colorA_(attach_.Color("Color_A", {0.0f, 0.0f, 0.0f})),
          colorB_(attach_.Color("Color_B", {1.0f, 1.0f, 1.0f})),
          answer_(attach_.Int("Output", 0, 0, 1)) {}

    // The identifier is a whole number on bump nodes (for Cell_Offset to
    // read exactly) and a fraction of the largest one elsewhere.
    QMColor Evaluate(QMSampleRecord& sample) override {
        const uint32_t h = CellHash(sample);
        float v = CellRandom(h);
        if (answer_.Get() == 1) {
            const float id = CellIdentifier(h);
            v = output() == QM_OUTPUT_BUMP ? id : id / kMaxCellIdentifier;
        }
        if (output() != QM_OUTPUT_COLOR) {
            return Grey(v);
        }
        return Mix(colorA_.Get(), colorB_.Get(), v);
    }

  protected:
    // The hash of the cell the sample's texture point is in.
    virtual uint32_t CellHash(const QMSampleRecord& sample) = 0;

  private:
    ColorControl colorA_;
    ColorControl colorB_;
    IntControl answer_;
};

}  // namespace qplug
