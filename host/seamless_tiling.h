#pragma once

#include "host/render_job.h"

// Seamless tiling by an edge blend: the texture is rendered over
// [0, 1 + w] in both directions, and the margin past 1 is cross-faded into
// the first w of the square, so that the square's last column is followed,
// across the wrap, by values that continue it. The blend is exact at the
// wrap whatever the texture does; inside the first w, both ends of the
// texture show through each other.
namespace host {

// The texels of the margin for a blend of width (a fraction of the
// square's side, above 0 and at most 0.5) at size texels a side.
int SeamlessMargin(int size, double width);

// extended is (size + margin) texels a side, rows top to bottom with V
// growing upwards, U to the right; the result is size x size.
Image BlendEdges(const Image& extended, int size);

}  // namespace host
