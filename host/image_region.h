#pragma once

#include <string>

// A rectangle of an image, for rendering or baking one part of it on one
// machine of a farm. Pixels are counted from the top-left corner; x0, y0 are
// the first column and row inside, x1, y1 the first outside.
namespace host {

struct ImageRegion {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// The region itself, or the whole width x height image when it is empty.
ImageRegion ResolveRegion(const ImageRegion& region, int width, int height);

// Part index of count (0 <= index < count): a band of whole rows; the bands
// of all indices cover the image once, top to bottom.
ImageRegion TileRegion(int index, int count, int width, int height);

// Checks a region against a width x height image; false with a one-line
// reason when it is empty or reaches outside.
bool CheckRegion(const ImageRegion& region, int width, int height, std::string* error);

}  // namespace host
