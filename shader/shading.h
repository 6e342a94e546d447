#pragma once

#include "model/sample_record.h"
#include "values/color_rgb.h"
#include "values/vec3.h"

class Tc_BasicShader;

// The background that transparency and alpha show through: a checkerboard
// of the two colours, five squares per unit, on the plane z = 0.2 where the
// ray from world point w in direction v meets it. A ray parallel to the
// plane (or one that meets it too far out to place) shows colour a.
ColorRGB CheckerboardBackground(const Vec3& w, const Vec3& v, const ColorRGB& a, const ColorRGB& b);

// The shader's lit surface colour at a sample, 0 to 255 per channel: two
// directional lights with Phong or anisotropic highlight, diffuse and clear
// coat, then luminosity, reflection, transparency with refraction and alpha.
// Reads every input at the shader's current sample; leaves the (possibly
// bumped) normal in the current sample and restores its point and extra B.
ColorRGB ShadeSurface(Tc_BasicShader& shader, SampleRecord* sample);
