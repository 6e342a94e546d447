/*
 * Cross-fades the overhang of an oversized image into its opposite edge in two passes, first along
 * each row, then between whole rows. The second pass reads the first one's output, overhanging
 * rows included, so a corner texel mixes four source texels.
 */
#include "host/seamless_tiling.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

// Rounds up and never gives less than one texel: width 0.1 at size 64 is 6.4, so 7.
int SeamlessMargin(int size, double width) {
    return std::max(1, static_cast<int>(std::ceil(width * size)));
}

Image BlendEdges(const Image& extended, int size) {
    const int margin = extended.width - size;
    const auto channels = static_cast<size_t>(extended.channels);
    // Along U first, on every row of the extended image.
    Image rows;
    rows.width = size;
    // The margin rows are kept here because the V pass still has to read them.
    rows.height = extended.height;
    rows.channels = extended.channels;
    rows.pixels.resize(static_cast<size_t>(rows.width) * rows.height * channels);
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < size; ++x) {
            const float* own = extended.Pixel(x, y);
            float* out = rows.Pixel(x, y);
            if (x >= margin) {
                std::copy(own, own + channels, out);
                continue;
            }
            // Sampled at texel centres: with margin 4, x = 0 gives s of about 0.043, so nearly all
            // of it comes from the texel just past the right edge.
            const double s = Smooth((x + 0.5) / margin);
            const float* past = extended.Pixel(x + size, y);
            for (size_t c = 0; c < channels; ++c) {
                out[c] = static_cast<float>(own[c] * s + past[c] * (1.0 - s));
            }
        }
    }
    // Then along V: V index k is row height - 1 - k.
    Image square;
    square.width = size;
    square.height = size;
    square.channels = extended.channels;
    square.pixels.resize(static_cast<size_t>(size) * size * channels);
    for (int k = 0; k < size; ++k) {
        // With size 8 and margin 2, k = 0 blends rows 9 and 1 of ten into output row 7.
        const float* own = rows.Pixel(0, rows.height - 1 - k);
        float* out = square.Pixel(0, size - 1 - k);
        if (k >= margin) {
            std::copy(own, own + channels * size, out);
            continue;
        }
        const double s = Smooth((k + 0.5) / margin);
        const float* past = rows.Pixel(0, rows.height - 1 - (k + size));
        for (size_t i = 0; i < channels * size; ++i) {
            out[i] = static_cast<float>(own[i] * s + past[i] * (1.0 - s));
        }
    }
    return square;
}

}  // namespace host
