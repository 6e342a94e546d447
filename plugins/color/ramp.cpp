// The colour ramp: up to 16 stops (a position and a colour each), read in
// position order, between which the input is interpolated in one of four
// ways.
//
// The stops are ordinary linkable controls (Position_k, Color_k), so they are
// written to and read from a file as any float and colour are. The node's
// one spline cannot hold them: a spline point carries one number, not a
// colour.

#include "color/ramp.h"

#include <array>
#include <string>

#include "common/color_math.h"

namespace qplug {

namespace {

QMColor Scaled(QMColor c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

QMColor Sum(QMColor a, QMColor b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

// The phantom point beyond an end stop: the end reflected through its
// neighbour, which makes the B-spline pass through the end stops.
QMColor Reflected(QMColor end, QMColor neighbour) {
    return {2.0f * end.r - neighbour.r, 2.0f * end.g - neighbour.g, 2.0f * end.b - neighbour.b};
}

}  // namespace

QMColor RampColor(const RampStop* stops, int32_t count, RampInterpolation mode, float t) {
    if (count <= 0) {
        return {0.0f, 0.0f, 0.0f};
    }
    // Outside the stops (and at or beyond the last one) the end colour holds.
    if (!(t >= stops[0].position)) {
        return Clamp01(stops[0].color);
    }
    if (t >= stops[count - 1].position) {
        return Clamp01(stops[count - 1].color);
    }
    // The last stop at or below t; the next one is above t, so the segment
    // has a width (a zero-width segment is never chosen: it is a hard edge).
    int32_t i = 0;
    while (i + 2 < count && stops[i + 1].position <= t) {
        ++i;
    }
    const RampStop& lo = stops[i];
    const RampStop& hi = stops[i + 1];
    const float u = (t - lo.position) / (hi.position - lo.position);
    switch (mode) {
        case RampInterpolation::kConstant:
            return Clamp01(lo.color);
        case RampInterpolation::kLinear:
            return Clamp01(Mix(lo.color, hi.color, u));
        case RampInterpolation::kSmooth:
            return Clamp01(Mix(lo.color, hi.color, u * u * (3.0f - 2.0f * u)));
        case RampInterpolation::kBSpline: {
            const QMColor before = i > 0 ? stops[i - 1].color : Reflected(lo.color, hi.color);
            const QMColor after =
                i + 2 < count ? stops[i + 2].color : Reflected(hi.color, lo.color);
            const float v = 1.0f - u, u2 = u * u, u3 = u2 * u;
            const float b0 = v * v * v / 6.0f;
            const float b1 = (3.0f * u3 - 6.0f * u2 + 4.0f) / 6.0f;
            const float b2 = (-3.0f * u3 + 3.0f * u2 + 3.0f * u + 1.0f) / 6.0f;
            const float b3 = u3 / 6.0f;
            return Clamp01(Sum(Sum(Scaled(before, b0), Scaled(lo.color, b1)),
                               Sum(Scaled(hi.color, b2), Scaled(after, b3))));
        }
    }
    return Clamp01(lo.color);
}

void SortStops(RampStop* stops, int32_t count) {
    // Insertion sort: stable (stops at one position keep the order of their
    // numbers) and one pass over stops already in order, the usual case.
    for (int32_t i = 1; i < count; ++i) {
        const RampStop stop = stops[i];
        int32_t j = i;
        while (j > 0 && stops[j - 1].position > stop.position) {
            stops[j] = stops[j - 1];
            --j;
        }
        stops[j] = stop;
    }
}

namespace {

constexpr int32_t kMaxStops = 16;

std::string Numbered(const char* stem, int32_t k) {
    return std::string(stem) + std::to_string(k);
}

class Ramp : public Component {
  public:
    Ramp(QMNode node, int32_t output)
        : Component(node, output),
          interpolation_(attach_.Int("Interpolation", 1, 0, 3)),
          inputKind_(attach_.Int("Input_Kind", 0, 0, 1)),
          input_(attach_.Percent("Input", 0.5f)),
          inputFloat_(attach_.Float("Input_Float", 0.5f, -1e6f, 1e6f)),
          count_(attach_.Int("Stops", 2, 1, kMaxStops)) {
        for (int32_t k = 0; k < kMaxStops; ++k) {
            // Two stops from black to white; the others wait at the end in
            // white, so raising the count adds nothing until they are moved.
            const float position = k == 0 ? 0.0f : 1.0f;
            const QMColor color = k == 0 ? QMColor{0.0f, 0.0f, 0.0f} : QMColor{1.0f, 1.0f, 1.0f};
            positions_[k] =
                attach_.Float(Numbered("Position_", k + 1).c_str(), position, 0.0f, 1.0f);
            colors_[k] = attach_.Color(Numbered("Color_", k + 1).c_str(), color);
        }
    }

    // Editors see the input of the chosen kind and the stops in use.
    void Update(QMControl) override {
        const bool asFloat = inputKind_.Get() == 1;
        Enable(input_.handle, !asFloat);
        Enable(inputFloat_.handle, asFloat);
        const int32_t count = count_.Get();
        for (int32_t k = 0; k < kMaxStops; ++k) {
            Enable(positions_[k].handle, k < count);
            Enable(colors_[k].handle, k < count);
        }
    }

    QMColor Evaluate(QMSampleRecord&) override {
        const float t = inputKind_.Get() == 1 ? inputFloat_.Get() : input_.Get();
        const int32_t count = count_.Get();
        std::array<RampStop, kMaxStops> stops;
        for (int32_t k = 0; k < count; ++k) {
            stops[k] = {positions_[k].Get(), colors_[k].Get()};
        }
        SortStops(stops.data(), count);
        const int32_t mode = interpolation_.Get();
        return Answer(RampColor(stops.data(), count, static_cast<RampInterpolation>(mode), t));
    }

  private:
    void Enable(QMControl control, bool enabled) {
        if (control != nullptr) {
            host.setEnable(node(), control, enabled ? 1 : 0);
        }
    }

    IntControl interpolation_;
    IntControl inputKind_;
    PercentControl input_;
    FloatControl inputFloat_;
    IntControl count_;
    std::array<FloatControl, kMaxStops> positions_;
    std::array<ColorControl, kMaxStops> colors_;
};

}  // namespace

Component* MakeRamp(QMNode node, int32_t output) {
    return Make<Ramp>(node, output);
}

}  // namespace qplug
