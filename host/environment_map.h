#pragma once

#include <string>
#include <vector>

#include "host/host_math.h"
#include "host/pbr_brdf.h"

// Light from every direction: an equirectangular picture of scene-linear
// radiance around the scene, +y up. Column 0 looks along -z and the columns
// turn towards +x; rows run from straight up to straight down. Directions are
// sampled in proportion to the radiance of the pixels times their solid
// angle (a luminance distribution over rows, then over the row's columns).
namespace host {

class EnvironmentMap {
  public:
    // width x height pixels of RGB, rows top to bottom.
    EnvironmentMap(int width, int height, std::vector<float> rgb);

    // One radiance in every direction.
    static EnvironmentMap Uniform(Rgb radiance);

    // Reads an equirectangular image (EXR or anything else OpenImageIO
    // reads, taken as scene-linear); false with error set on failure.
    static bool Load(const std::string& path, EnvironmentMap* map, std::string* error);

    // Turns the picture about +y by degrees and scales its radiance.
    void SetRotation(double degrees);
    void SetIntensity(double intensity) { intensity_ = intensity; }

    int Width() const { return width_; }
    int Height() const { return height_; }

    Rgb Radiance(HostVec3 direction) const;

    struct Sample {
        HostVec3 direction;
        Rgb radiance;
        double pdf = 0.0;  // per solid angle
    };
    // u1 and u2 uniform in [0, 1).
    Sample Draw(double u1, double u2) const;
    // The density with which Draw returns direction.
    double Pdf(HostVec3 direction) const;

  private:
    void PixelOf(HostVec3 direction, int* x, int* y) const;
    void Build();

    int width_ = 1;
    int height_ = 1;
    std::vector<float> rgb_;
    double rotation_ = 0.0;  // radians
    double intensity_ = 1.0;
    std::vector<double> rowCdf_;     // height_ + 1 entries from 0 to 1
    std::vector<double> columnCdf_;  // height_ rows of width_ + 1 entries
    std::vector<double> pixelPdf_;   // probability of each pixel
};

}  // namespace host
