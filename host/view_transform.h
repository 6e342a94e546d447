#pragma once

#include <span>

// From scene-linear light to the values of an 8-bit or 16-bit picture for
// a screen, and back from a texture file's display-referred colours.
//
// The view transform is "filmic": Narkowicz's fit of the ACES reference
// tone curve, (x (2.51 x + 0.03)) / (x (2.43 x + 0.59) + 0.14), after an
// exposure of 0.6, then the sRGB encoding. It rolls highlights off softly
// instead of clipping them and shows mid-grey (0.18 linear) at about 0.41 sRGB.
namespace host {

inline constexpr const char kViewTransformName[] = "filmic (ACES fit) to sRGB";

// The sRGB decoding of a display value in 0..1 (IEC 61966-2-1).
double SrgbToLinear(double encoded);
// The sRGB encoding of a linear value, clamped to 0..1.
double LinearToSrgb(double linear);

// The filmic curve alone: scene-linear in, display-linear 0..1 out.
double FilmicCurve(double linear);

// The whole view transform of one channel: the curve, then sRGB.
double FilmicToSrgb(double linear);

// The scene-linear value that FilmicToSrgb shows as display (0..1): the
// inverse of the view transform, for colours given for the screen.
double SceneValueForDisplay(double display);

// Applies FilmicToSrgb to the first three of every `channels` values.
void ApplyViewTransform(std::span<float> pixels, int channels);

}  // namespace host
