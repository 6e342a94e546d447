#pragma once

// Small texture nodes for the model tests.

#include "model/dataflow.h"
#include "model/qm_texture.h"
#include "model/zeph_node.h"

namespace quintrel_test {

// A colour ramp over its texture point: red = x, green = y, blue = z.
class RampTexture : public QMTexture {
  public:
    RampTexture() : QMTexture(KVE_COLOR, kSourceTexture) {}
    ColorRGB EvaluateColor(SampleRecord* sample) override {
        CurrentSample() = *sample;
        const Vec3 p = *UpdateTexturePoint();
        return ColorRGB{p.x, p.y, p.z};
    }
};

// A node that reads one colour input at its own sample.
class ColorReader : public QMTexture {
  public:
    DFcolor input{ColorRGB{7, 7, 7}};

    ColorReader() : QMTexture(KVE_COLOR, kSourceTexture) {}
    ColorRGB EvaluateColor(SampleRecord* sample) override {
        CurrentSample() = *sample;
        UpdateTexturePoint();
        return input.GetColor();
    }
};

// Bump height a * x + b + c * x * x + d * y of the sample point.
class SlopeBump : public QMTexture {
  public:
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    SlopeBump() : QMTexture(KVE_BUMP, kSourceTexture) {}
    float EvaluateBump(SampleRecord* sample) override {
        const Vec3& p = sample->point;
        return a * p.x + b + c * p.x * p.x + d * p.y;
    }
};

}  // namespace quintrel_test
