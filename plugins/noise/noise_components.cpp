// The "Noise" class: gradient, value, fBm, turbulence, ridged multifractal
// and cellular noise, and the cells of the cellular noise.

#include "common/cell_component.h"
#include "common/noise.h"
#include "common/pattern_component.h"

namespace qplug {
namespace {

// Evaluates procedural noise at a sample's texture point, scaled by Scale and varied by Seed. The
// pattern components return one float from Value; the fractal ones also pass the sample size,
// scaled like the point, to a shared summing object. CellularCells stands apart: it returns a hash
// from CellHash, so that a whole cell gets one number. The tables at the end pair each component's
// name with its Make function, and ThisLibrary hands them out.
const QMColor kBlack{0.0f, 0.0f, 0.0f};
const QMColor kWhite{1.0f, 1.0f, 1.0f};

// Scale and seed, shared by every noise.
class NoiseComponent : public PatternComponent {
  public:
    // Bases are constructed before members, so attach_ is ready here, and Scale and Seed are
    // attached ahead of the controls of derived classes.
    NoiseComponent(QMNode node, int32_t output)
        : PatternComponent(node, output, kBlack, kWhite),
          scale_(attach_.Float("Scale", 1.0f, 0.0001f, 10000.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)) {}

  protected:
    QMVec3 Point(const QMSampleRecord& s) const { return Point(s, scale_.Get()); }
    // Takes the scale as an argument so that a caller needing it elsewhere too reads the control
    // once. With k = 4, the point (0.5, 0.25, 0) becomes (2, 1, 0).
    static QMVec3 Point(const QMSampleRecord& s, float k) {
        return {s.texturePoint.x * k, s.texturePoint.y * k, s.texturePoint.z * k};
    }
    float Scale() const { return scale_.Get(); }
    uint32_t Seed() const { return static_cast<uint32_t>(seed_.Get()); }

  private:
    FloatControl scale_;
    IntControl seed_;
};

class GradientComponent : public NoiseComponent {
  public:
    GradientComponent(QMNode node, int32_t output) : NoiseComponent(node, output) {}

  protected:
    float Value(QMSampleRecord& s) override {
        // Moves signed noise into the 0 to 1 range: -1 gives 0, 0 gives 0.5 and 0.5 gives 0.75.
        return 0.5f + 0.5f * GradientNoise(Point(s), Seed());
    }
};

class ValueComponent : public NoiseComponent {
  public:
    ValueComponent(QMNode node, int32_t output) : NoiseComponent(node, output) {}

  protected:
    float Value(QMSampleRecord& s) override { return ValueNoise(Point(s), Seed()); }
};

// Octaves, lacunarity and gain, with the cut-off from the sample size.
class FractalComponent : public NoiseComponent {
  public:
    FractalComponent(QMNode node, int32_t output)
        : NoiseComponent(node, output),
          octaves_(attach_.Float("Octaves", 6.0f, 0.0f, 16.0f)),
          lacunarity_(attach_.Float("Lacunarity", 2.0f, 1.01f, 8.0f)),
          gain_(attach_.Float("Gain", 0.5f, 0.0f, 1.0f)) {}

  protected:
    // The sum's parameters at scale k.
    Fractal Params(const QMSampleRecord& s, float k) const {
        // The sample size is multiplied by the same k as the point, so that both are measured in
        // noise space: a size of 0.01 at scale 4 counts as 0.04.
        return {octaves_.Get(), lacunarity_.Get(), gain_.Get(), SampleSize(s) * k};
    }

    FractalNoise fractal_;

  private:
    FloatControl octaves_;
    FloatControl lacunarity_;
    FloatControl gain_;
};

class FbmComponent : public FractalComponent {
  public:
    FbmComponent(QMNode node, int32_t output) : FractalComponent(node, output) {}

  protected:
    float Value(QMSampleRecord& s) override {
        // One reading of the scale serves both Point and Params; if they differed, the octave
        // cut-off would not match the position.
        const float k = Scale();
        // The sum is remapped as in GradientComponent but not clamped here, so a sum beyond -1 or
        // 1 would leave the 0 to 1 range.
        return 0.5f + 0.5f * fractal_.Fbm(Point(s, k), Params(s, k), Seed());
    }
};

class TurbulenceComponent : public FractalComponent {
  public:
    TurbulenceComponent(QMNode node, int32_t output) : FractalComponent(node, output) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const float k = Scale();
        return fractal_.Turbulence(Point(s, k), Params(s, k), Seed());
    }
};

class RidgedComponent : public FractalComponent {
  public:
    RidgedComponent(QMNode node, int32_t output) : FractalComponent(node, output) {}

  protected:
    float Value(QMSampleRecord& s) override {
        const float k = Scale();
        return fractal_.Ridged(Point(s, k), Params(s, k), Seed());
    }
};

// "Output": 0 F1, 1 F2, 2 F2 - F1. "Distance": 0 Euclidean, 1 Manhattan,
// 2 Chebyshev. "Jitter": 0 a regular grid of points, 1 fully random.
class CellularComponent : public NoiseComponent {
  public:
    CellularComponent(QMNode node, int32_t output)
        : NoiseComponent(node, output),
          mode_(attach_.Int("Output", 0, 0, 2)),
          distance_(attach_.Int("Distance", 0, 0, 2)),
          jitter_(attach_.Float("Jitter", 1.0f, 0.0f, 1.0f)) {}

  protected:
    float Value(QMSampleRecord& s) override {
        // The cast relies on the enumerators of Distance following the numbering of the control, 0
        // to 2.
        const CellularResult r =
            Cellular(Point(s), jitter_.Get(), static_cast<Distance>(distance_.Get()), Seed());
        switch (mode_.Get()) {
            case 1:
                return r.f2;
            case 2:
                // Zero where the two nearest feature points are equally far, so cell borders show
                // dark; f1 = 0.3 and f2 = 0.5 give 0.2.
                return r.f2 - r.f1;
            default:
                return r.f1;
        }
    }

  private:
    IntControl mode_;
    IntControl distance_;
    FloatControl jitter_;
};

// The cells of Cellular: a point belongs to the cell whose feature point is
// nearest, by the same scale, seed, distance and jitter.
class CellularCells : public CellComponent {
  public:
    // Not derived from NoiseComponent, so Scale and Seed are declared again; names, defaults and
    // ranges must stay equal to those of CellularComponent for the cells to line up with its
    // pattern.
    CellularCells(QMNode node, int32_t output)
        : CellComponent(node, output),
          scale_(attach_.Float("Scale", 1.0f, 0.0001f, 10000.0f)),
          seed_(attach_.Int("Seed", 0, 0, 65535)),
          distance_(attach_.Int("Distance", 0, 0, 2)),
          jitter_(attach_.Float("Jitter", 1.0f, 0.0f, 1.0f)) {}

  protected:
    uint32_t CellHash(const QMSampleRecord& s) override {
        const float k = scale_.Get();
        const uint32_t seed = static_cast<uint32_t>(seed_.Get());
        const CellularResult r =
            Cellular({s.texturePoint.x * k, s.texturePoint.y * k, s.texturePoint.z * k},
                     jitter_.Get(), static_cast<Distance>(distance_.Get()), seed);
        // The seed counts twice, in placing the feature points and in hashing the cell's
        // coordinates, so a new seed changes both the shapes and their values.
        return Hash3(r.cx, r.cy, r.cz, seed);
    }

  private:
    FloatControl scale_;
    IntControl seed_;
    IntControl distance_;
    FloatControl jitter_;
};

const ComponentEntry kNoise[] = {
    {"Gradient", &Make<GradientComponent>},
    {"Value", &Make<ValueComponent>},
    {"fBm", &Make<FbmComponent>},
    {"Turbulence", &Make<TurbulenceComponent>},
    {"Ridged", &Make<RidgedComponent>},
    {"Cellular", &Make<CellularComponent>},
    {"Cellular_Cells", &Make<CellularCells>},
};
const ClassEntry kClasses[] = {{"Noise", kNoise, static_cast<int32_t>(std::size(kNoise))}};
const LibraryEntry kLibrary{kClasses, 1};

}  // namespace

// The tables have static storage, so the reference outlives the call.
const LibraryEntry& ThisLibrary() {
    return kLibrary;
}

}  // namespace qplug
