/*
 * Holds a latitude-longitude image of surrounding light and draws directions in proportion to its
 * brightness. Construction runs Build, which turns the pixels into a cumulative table over the
 * rows, one over the columns of each row, and a probability per pixel. Radiance looks a direction
 * up, Draw inverts the tables to pick one, and Pdf gives the density Draw has for a given
 * direction. The rotation is applied at query time, so turning the map needs no new tables.
 */
#include "host/environment_map.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;
// An environment is at most 8192 pixels a side: with its sampling tables it
// then takes at most about 1.5 GB.
constexpr int kMaxSide = 8192;

// The first index whose cumulative value exceeds u, in [0, count).
int FindInterval(const double* cdf, int count, double u) {
    // The table has count + 1 entries from 0 to 1. With {0, 0.25, 1} and u = 0.25, upper_bound
    // reaches entry 2 and the result is 1; u = 1 runs off the end and the clamp brings it back to
    // the last interval.
    const double* end = cdf + count + 1;
    const double* it = std::upper_bound(cdf, end, u);
    return std::clamp(static_cast<int>(it - cdf) - 1, 0, count - 1);
}

}  // namespace

EnvironmentMap::EnvironmentMap(int width, int height, std::vector<float> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb)) {
    Build();
}

EnvironmentMap EnvironmentMap::Uniform(Rgb radiance) {
    return EnvironmentMap(1, 1,
                          {static_cast<float>(radiance.r), static_cast<float>(radiance.g),
                           static_cast<float>(radiance.b)});
}

bool EnvironmentMap::Load(const std::string& path, EnvironmentMap* map, std::string* error) {
    auto in = OIIO::ImageInput::open(path);
    if (!in) {
        *error = "cannot read environment " + path + ": " + OIIO::geterror();
        return false;
    }
    // The size alone: the channel names are not needed.
    const OIIO::ImageSpec size = in->spec_dimensions(0);
    if (size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide ||
        size.nchannels < 1) {
        *error = "environment " + path + " is " + std::to_string(size.width) + "x" +
                 std::to_string(size.height) + " with " + std::to_string(size.nchannels) +
                 " channels (1 to 8192 pixels a side)";
        return false;
    }
    const int channels = std::min(size.nchannels, 3);
    std::vector<float> pixels(static_cast<size_t>(size.width) * size.height * channels);
    if (!in->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, pixels.data())) {
        *error = "cannot read environment " + path + ": " + in->geterror();
        return false;
    }
    std::vector<float> rgb(static_cast<size_t>(size.width) * size.height * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Missing channels repeat the last one present: one channel gives grey, and two give
            // green and blue the same value. Channels past the third are not read.
            const float v = pixels[i * channels + std::min(c, channels - 1)];
            // Negative or non-finite radiance is no light at all.
            rgb[i * 3 + c] = std::isfinite(v) && v > 0.0f ? v : 0.0f;
        }
    }
    *map = EnvironmentMap(size.width, size.height, std::move(rgb));
    return true;
}

// A successful Load replaces the whole object, so the rotation has to be set after it.
void EnvironmentMap::SetRotation(double degrees) {
    rotation_ = degrees * kPi / 180.0;
}

void EnvironmentMap::Build() {
    const size_t w = static_cast<size_t>(width_);
    const size_t h = static_cast<size_t>(height_);
    std::vector<double> weight(w * h);
    double total = 0.0;
    for (size_t y = 0; y < h; ++y) {
        // Rows near the poles cover less of the sphere, so weights shrink with the sine at the
        // row's centre; the half-pixel offset keeps that sine above 0.
        const double sinTheta = std::sin(kPi * (y + 0.5) / height_);
        for (size_t x = 0; x < w; ++x) {
            const float* p = &rgb_[(y * w + x) * 3];
            // A floor keeps every direction reachable, so the density is
            // never 0 where a BRDF sample may land.
            const double lum = Luminance({p[0], p[1], p[2]});
            weight[y * w + x] = (std::max(lum, 0.0) + 1e-4) * sinTheta;
            total += weight[y * w + x];
        }
    }
    rowCdf_.assign(h + 1, 0.0);
    columnCdf_.assign(h * (w + 1), 0.0);
    pixelPdf_.assign(w * h, 0.0);
    for (size_t y = 0; y < h; ++y) {
        double rowSum = 0.0;
        double* cdf = &columnCdf_[y * (w + 1)];
        for (size_t x = 0; x < w; ++x) {
            rowSum += weight[y * w + x];
            cdf[x + 1] = rowSum;
            pixelPdf_[y * w + x] = weight[y * w + x] / total;
        }
        for (size_t x = 1; x <= w; ++x) {
            cdf[x] /= rowSum;
        }
        rowCdf_[y + 1] = rowCdf_[y] + rowSum / total;
    }
    // The last entry is its own divisor and is scaled last, so it serves all the others first and
    // ends as exactly 1 despite rounding in the sums.
    for (size_t y = 1; y <= h; ++y) {
        rowCdf_[y] /= rowCdf_[h];
    }
}

void EnvironmentMap::PixelOf(HostVec3 d, int* x, int* y) const {
    const double theta = std::acos(std::clamp(d.y, -1.0, 1.0));
    double phi = std::atan2(d.x, -d.z) + rotation_;
    // Wraps the angle into one turn. With no rotation, +X lies a quarter turn round and falls in
    // column 2 of 8; -X starts at minus a quarter, wraps to three quarters and falls in column 6.
    phi -= 2.0 * kPi * std::floor(phi / (2.0 * kPi));
    *x = std::clamp(static_cast<int>(phi / (2.0 * kPi) * width_), 0, width_ - 1);
    *y = std::clamp(static_cast<int>(theta / kPi * height_), 0, height_ - 1);
}

Rgb EnvironmentMap::Radiance(HostVec3 direction) const {
    int x = 0;
    int y = 0;
    PixelOf(direction, &x, &y);
    const float* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    return Rgb{p[0], p[1], p[2]} * intensity_;
}

EnvironmentMap::Sample EnvironmentMap::Draw(double u1, double u2) const {
    const int y = FindInterval(rowCdf_.data(), height_, u1);
    const double rowLow = rowCdf_[y];
    const double rowSpan = rowCdf_[y + 1] - rowLow;
    const double v = rowSpan > 0.0 ? std::clamp((u1 - rowLow) / rowSpan, 0.0, 1.0) : 0.5;
    const double* cdf = &columnCdf_[static_cast<size_t>(y) * (width_ + 1)];
    const int x = FindInterval(cdf, width_, u2);
    const double columnSpan = cdf[x + 1] - cdf[x];
    const double u = columnSpan > 0.0 ? std::clamp((u2 - cdf[x]) / columnSpan, 0.0, 1.0) : 0.5;
    const double theta = kPi * (y + v) / height_;
    // The rotation is subtracted because PixelOf adds it, so the direction maps back to the pixel
    // drawn.
    const double phi = 2.0 * kPi * (x + u) / width_ - rotation_;
    const double sinTheta = std::sin(theta);
    Sample sample;
    sample.direction = {sinTheta * std::sin(phi), std::cos(theta), -sinTheta * std::cos(phi)};
    const float* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    sample.radiance = Rgb{p[0], p[1], p[2]} * intensity_;
    // Turns the pixel's probability into a density per solid angle by dividing by 2 pi^2
    // sin(theta) / (width * height). A 1x1 map gives about 0.0507 at the equator. Where the sine
    // is 0 the density is 0, which avoids the division.
    sample.pdf = sinTheta > 0.0 ? pixelPdf_[static_cast<size_t>(y) * width_ + x] * width_ *
                                      height_ / (2.0 * kPi * kPi * sinTheta)
                                : 0.0;
    return sample;
}

double EnvironmentMap::Pdf(HostVec3 direction) const {
    int x = 0;
    int y = 0;
    PixelOf(direction, &x, &y);
    // For a unit direction this is the sine of theta, so the result agrees with the pdf Draw
    // reports for the same direction.
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - direction.y * direction.y));
    if (sinTheta <= 0.0) {
        return 0.0;
    }
    return pixelPdf_[static_cast<size_t>(y) * width_ + x] * width_ * height_ /
           (2.0 * kPi * kPi * sinTheta);
}

}  // namespace host
