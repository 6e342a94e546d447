#pragma once

#include "host/host_math.h"

// The physically based surface model of the render host: a metallic
// workflow with a GGX specular lobe (height-correlated Smith masking and
// Schlick's Fresnel) over a Lambert diffuse, and a clear coat as a second
// GGX lobe above both. The specular lobes are made whole for the energy
// single scattering loses (multiple-scattering compensation), and the
// layers below a lobe get only what that lobe does not reflect, so a white
// surface reflects all of the light and no surface reflects more.
//
// Every direction is in the surface's local frame: the normal is +z, and
// both directions point away from the surface.
namespace host {

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb operator*(Rgb a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}
inline double Luminance(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

// The surface at one point, scene-linear.
struct SurfaceLook {
    Rgb baseColor{0.8, 0.8, 0.8};
    // Scales the diffuse lobe's albedo (base colour times this); metals and
    // transmission keep the base colour itself.
    double diffuse = 1.0;
    double metallic = 0.0;
    double roughness = 0.5;  // GGX alpha, 0 to 1
    // Reflectance at normal incidence of the non-metal part.
    double specularF0 = 0.04;
    double coat = 0.0;  // weight of the clear coat, 0 to 1
    double coatRoughness = 0.1;
    // Of the non-metal part, the fraction that is transmitted instead of
    // scattered diffusely (the shader traces it; the BRDF leaves it out).
    double transmission = 0.0;
    double ior = 1.5;
    Rgb emission;          // radiance the surface gives off
    double opacity = 1.0;  // 0: the surface is not there
};

// The smallest alpha the lobes use: below it the highlight of a point light
// is a spike no pixel samples.
inline constexpr double kMinRoughness = 0.02;

// What evaluating the lobes needs at one wo, worked out once (Brdf's own).
struct BrdfLobes {
    double alpha = 0.0;
    double coatAlpha = 0.0;
    Rgb f0;  // of the base lobe, per channel
    double dielectricF0 = 0.0;
    double coat = 0.0;
    double coatAlbedoOut = 0.0;  // coat * Ec(wo)
    Rgb msFresnel;               // the base lobe's multiple-scattering colour
    double e1Out = 0.0;          // E1 of the base lobe at wo
    double e1Average = 0.0;
    double coatE1Out = 0.0;
    double coatE1Average = 0.0;
    double coatMsFresnel = 0.0;
    double diffuseWeight = 0.0;  // (1 - metallic)(1 - transmission)
    double dielectricOut = 0.0;  // 1 - dielectric albedo at wo
    double dielectricAverage = 0.0;
    // The sampling weights of coat, base specular and diffuse; sum 1.
    double pickCoat = 0.0;
    double pickSpecular = 1.0;
    double pickDiffuse = 0.0;
};

struct BrdfSample {
    HostVec3 wi;
    double pdf = 0.0;  // 0: no direction was found
};

// The BRDF of a look seen from wo, for many wi: Evaluate, Pdf and Sample
// answer as the free functions below do.
class Brdf {
  public:
    Brdf(const SurfaceLook& look, HostVec3 wo);
    Rgb Evaluate(HostVec3 wi) const;
    double Pdf(HostVec3 wi) const;
    BrdfSample Sample(double u1, double u2, double u3) const;

  private:
    SurfaceLook look_;
    HostVec3 wo_;
    BrdfLobes lobes_;
};

// The BRDF times the cosine of wi, f(wo, wi) |wi.z|; 0 below the surface.
Rgb EvaluateBrdf(const SurfaceLook& look, HostVec3 wo, HostVec3 wi);

// The density, per solid angle, with which SampleBrdf picks wi.
double BrdfPdf(const SurfaceLook& look, HostVec3 wo, HostVec3 wi);

// A direction picked by the lobes' weights; u1, u2 and u3 uniform in [0, 1).
BrdfSample SampleBrdf(const SurfaceLook& look, HostVec3 wo, double u1, double u2, double u3);

// The fraction of light from wo that the specular lobes reflect (coat and
// base together), per channel: what the transmitted part is left with is
// one minus that.
Rgb SpecularAlbedo(const SurfaceLook& look, double cosOut);

// The fraction of light from wo that the non-metal part transmits: what
// the coat and the base lobe let through, times the base colour.
Rgb TransmittedFraction(const SurfaceLook& look, double cosOut);

// A microfacet normal of a GGX surface seen from wo, drawn among the visible
// ones (Heitz 2018); u1 and u2 uniform in [0, 1).
HostVec3 SampleGgxVisibleNormal(HostVec3 wo, double alpha, double u1, double u2);

// GGX pieces, exposed for the tests and the tables.
double GgxDistribution(double cosHalf, double alpha);
double SmithLambda(double cosTheta, double alpha);

// The directional albedo of a GGX lobe of reflectance f0 (Schlick) at the
// cosine mu, single and multiple scattering together: 1 for f0 = 1.
double LobeAlbedo(double mu, double alpha, double f0);
// Its cosine-weighted average over the hemisphere.
double LobeAverageAlbedo(double alpha, double f0);

// An orthonormal frame about a unit normal; ToLocal and ToWorld convert.
struct ShadingFrame {
    HostVec3 tangent;
    HostVec3 bitangent;
    HostVec3 normal;

    explicit ShadingFrame(HostVec3 n);
    HostVec3 ToLocal(HostVec3 v) const {
        return {DotProduct(v, tangent), DotProduct(v, bitangent), DotProduct(v, normal)};
    }
    HostVec3 ToWorld(HostVec3 v) const { return tangent * v.x + bitangent * v.y + normal * v.z; }
};

}  // namespace host
