/*
 * Chooses and checks the pixel rectangle to work on, with the end column and row outside it. An
 * empty region means the whole image to ResolveRegion but is an error to CheckRegion, so an unset
 * region has to be resolved before it is checked.
 */
#include "host/image_region.h"

#include <cstdint>

namespace host {

ImageRegion ResolveRegion(const ImageRegion& region, int width, int height) {
    if (region.Empty()) {
        return {0, 0, width, height};
    }
    return region;
}

ImageRegion TileRegion(int index, int count, int width, int height) {
    // Neighbouring bands share an edge, so no row is lost or doubled: height 10 in 3 parts gives
    // edges 0, 3, 6, 10. The product is 64-bit because height * i can exceed an int.
    const auto edge = [&](int i) {
        return static_cast<int>(static_cast<int64_t>(height) * i / count);
    };
    return {0, edge(index), width, edge(index + 1)};
}

bool CheckRegion(const ImageRegion& region, int width, int height, std::string* error) {
    if (region.x0 < 0 || region.y0 < 0 || region.x1 > width || region.y1 > height) {
        *error = "region " + std::to_string(region.x0) + " " + std::to_string(region.y0) + " " +
                 std::to_string(region.x1) + " " + std::to_string(region.y1) +
                 " reaches outside the " + std::to_string(width) + "x" + std::to_string(height) +
                 " image";
        return false;
    }
    if (region.Empty()) {
        *error = "region " + std::to_string(region.x0) + " " + std::to_string(region.y0) + " " +
                 std::to_string(region.x1) + " " + std::to_string(region.y1) + " is empty";
        return false;
    }
    return true;
}

}  // namespace host
