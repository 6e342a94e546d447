#pragma once

#include <functional>

#include "values/color_rgb.h"
#include "values/vec3.h"

// The lighting model of the built-in shader as a function of its arguments
// alone: the shader's inputs at one sample (read by
// Tc_BasicShader::ReadShadingInputs) and where the sample lies.

struct ShadingLight {
    Vec3 direction;  // towards which the light shines, unit length
    ColorRGB color;  // 0 to 255
};

// The inputs at one sample. Colours are 0 to 255, percents 0 to 1.
struct ShadingInputs {
    ShadingLight lights[2];
    ColorRGB surfaceColor;
    float diffuseLevel = 0.0f;
    float specularLevel = 0.0f;
    float glossiness = 0.0f;
    float metalHighlight = 0.0f;
    float anisotropy = 0.0f;
    // The tangent the anisotropic highlight stretches along; used only when
    // anisotropy is above 0.
    Vec3 anisotropicDirection;
    float clearCoatLevel = 0.0f;
    float clearCoatGlossiness = 0.0f;
    float clearCoatThickness = 0.0f;
    float clearCoatSmoothing = 0.0f;
    float luminosity = 0.0f;
    float reflectivity = 0.0f;
    float transparency = 0.0f;
    float refraction = 1.0f;  // used only when transparency is above 0.01
    float alpha = 1.0f;
    // The checkerboard behind transparency and alpha; used only then.
    ColorRGB backgroundA;
    ColorRGB backgroundB;
    // The linked diffuse and specular functions, mapping the value they are
    // handed (NL; rv, then the anisotropic term); empty when not linked.
    std::function<float(float)> diffuseFunction;
    std::function<float(float)> specularFunction;
    // The environment seen in a direction (reflection, total internal
    // reflection); used only when reflectivity or transparency is above 0.01,
    // and may be empty otherwise.
    std::function<ColorRGB(const Vec3&)> environment;
};

// Where the sample lies.
struct ShadingGeometry {
    Vec3 normal;        // the surface normal, before Surface_Bump
    Vec3 bumpedNormal;  // after it
    Vec3 incident;      // the incident (ray) direction
    Vec3 texturePoint;  // the sample point in the shader's own space
    Vec3 worldPoint;    // used only behind transparency and alpha
    Vec3 cameraPoint;   // used only for a thick clear coat
};

// The background that transparency and alpha show through: a checkerboard
// of the two colours, five squares per unit, on the plane z = 0.2 where the
// ray from world point w in direction v meets it. A ray parallel to the
// plane (or one that meets it too far out to place) shows colour a.
ColorRGB CheckerboardBackground(const Vec3& w, const Vec3& v, const ColorRGB& a, const ColorRGB& b);

// The lit surface colour, 0 to 255 per channel: two directional lights with
// Phong or anisotropic highlight, diffuse and clear coat, then luminosity,
// reflection, transparency with refraction and alpha.
ColorRGB Shade(const ShadingInputs& inputs, const ShadingGeometry& geometry);

// One sample's arguments of Shade, read from the shader
// (Tc_BasicShader::ReadShadingInputs).
struct ShadingSample {
    ShadingInputs inputs;
    ShadingGeometry geometry;
};
