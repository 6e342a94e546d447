/*
 * Evaluates and samples a layered surface: a diffuse base, a GGX specular lobe blended between
 * dielectric and metal, and an optional clear coat over both. Prepare works out what depends on
 * the outgoing direction wo alone, so that one Brdf can serve many incoming directions wi.
 * Evaluate includes the cosine of wi, and Sample returns the density of the whole lobe mixture,
 * the same one Pdf gives. Light that single scattering loses on rough surfaces is added back with
 * the help of albedo tables, built on first use and then shared. Directions are in a local frame
 * whose z axis is the normal, and the reflection is zero unless both lie above the surface.
 */
#include "host/pbr_brdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;
// Clear coats are lacquer or varnish: about the refraction index 1.5.
constexpr double kCoatF0 = 0.04;

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Roughness serves as the GGX alpha directly, without squaring. The lower bound matters: at alpha
// 0 and a half vector along the normal, GgxDistribution would compute 0 / 0.
double Alpha(double roughness) {
    return std::clamp(roughness, kMinRoughness, 1.0);
}

double MaskingG1(double cosTheta, double alpha) {
    return 1.0 / (1.0 + SmithLambda(cosTheta, alpha));
}

// Heitz's sampling of the visible normals of a GGX surface seen from v.
HostVec3 SampleVisibleNormal(HostVec3 v, double alpha, double u1, double u2) {
    // Stretching the view by alpha reduces the problem to a surface of alpha 1, where the visible
    // normals form a hemisphere that can be sampled through its projected disk.
    const HostVec3 vh = Normalized({alpha * v.x, alpha * v.y, v.z});
    const double lengthSquared = vh.x * vh.x + vh.y * vh.y;
    // Seen straight along the normal, the view has no sideways direction to build on, and any
    // tangent will do.
    const HostVec3 t1 = lengthSquared > 0.0
                            ? HostVec3{-vh.y, vh.x, 0.0} * (1.0 / std::sqrt(lengthSquared))
                            : HostVec3{1.0, 0.0, 0.0};
    const HostVec3 t2 = CrossProduct(vh, t1);
    const double r = std::sqrt(u1);
    const double phi = 2.0 * kPi * u2;
    const double p1 = r * std::cos(phi);
    // Squeezes the disk towards the part that is visible. Seen head-on, vh.z is 1 and s is 1,
    // which leaves the disk whole; at grazing view s is 0.5, and half of the disk is covered.
    const double s = 0.5 * (1.0 + vh.z);
    const double p2 = (1.0 - s) * std::sqrt(std::max(0.0, 1.0 - p1 * p1)) + s * r * std::sin(phi);
    const HostVec3 nh = t1 * p1 + t2 * p2 + vh * std::sqrt(std::max(0.0, 1.0 - p1 * p1 - p2 * p2));
    // Undoes the stretch. The floor on z keeps the normal above the surface even when rounding
    // brings nh.z to zero or below.
    return Normalized({alpha * nh.x, alpha * nh.y, std::max(1e-9, nh.z)});
}

// Both v and the result point away from the surface, and h must have unit length: v = (0.6, 0,
// 0.8) about h = (0, 0, 1) gives (-0.6, 0, 0.8).
HostVec3 Reflect(HostVec3 v, HostVec3 h) {
    return h * (2.0 * DotProduct(v, h)) - v;
}

// Per-lobe density of wi for the visible-normal sampling of a GGX lobe.
double LobePdf(HostVec3 wo, HostVec3 wi, double alpha) {
    if (wo.z <= 0.0 || wi.z <= 0.0) {
        return 0.0;
    }
    const HostVec3 h = Normalized(wo + wi);
    // The density of visible normals carries a factor dot(wo, h), and the change from normals to
    // reflected directions divides by 4 dot(wo, h). The two cancel, which leaves only wo.z below.
    return MaskingG1(wo.z, alpha) * GgxDistribution(h.z, alpha) / (4.0 * wo.z);
}

// The directional albedo of a GGX lobe with a Fresnel of 1 (E1) and with the
// Schlick weight (1 - cos)^5 alone (Ew), tabulated over the cosine and alpha
// once. Any f0 is f0 E1 + (1 - f0) Ew, since Schlick's term is linear in f0.
class AlbedoTables {
  public:
    static constexpr int kSize = 32;

    // The language builds a local static once, even when several threads arrive together. The
    // first caller waits for the full integration, 32 x 32 entries of 1024 samples each.
    static const AlbedoTables& Shared() {
        static const AlbedoTables tables;
        return tables;
    }

    // E1 and Ew at mu and alpha, bilinear in the table.
    void At(double mu, double alpha, double* e1, double* ew) const {
        // Maps the cosine to table positions: 0.5 gives 15.5, halfway between entries 15 and 16.
        // Alpha is mapped in the same way from kMinRoughness to 1.
        double fm = std::clamp(mu, 0.0, 1.0) * (kSize - 1);
        double fa = (std::clamp(alpha, kMinRoughness, 1.0) - kMinRoughness) /
                    (1.0 - kMinRoughness) * (kSize - 1);
        // Stops one short of the last entry so that im + 1 stays in the table. A mu of 1 gives fm
        // = 31, hence im = 30 and a fraction of 1, which is exactly entry 31.
        const int im = std::min(static_cast<int>(fm), kSize - 2);
        const int ia = std::min(static_cast<int>(fa), kSize - 2);
        fm -= im;
        fa -= ia;
        const auto lerp2 = [&](const Table& t) {
            const double a = t[ia][im] + (t[ia][im + 1] - t[ia][im]) * fm;
            const double b = t[ia + 1][im] + (t[ia + 1][im + 1] - t[ia + 1][im]) * fm;
            return a + (b - a) * fa;
        };
        *e1 = lerp2(e1_);
        *ew = lerp2(ew_);
    }

    // The cosine-weighted averages 2 * integral of E(mu) mu dmu.
    void AverageAt(double alpha, double* e1, double* ew) const {
        // Has to be the mapping At uses for alpha, since the averages are stored for the same
        // rows.
        double fa = (std::clamp(alpha, kMinRoughness, 1.0) - kMinRoughness) /
                    (1.0 - kMinRoughness) * (kSize - 1);
        const int ia = std::min(static_cast<int>(fa), kSize - 2);
        fa -= ia;
        *e1 = average1_[ia] + (average1_[ia + 1] - average1_[ia]) * fa;
        *ew = averageW_[ia] + (averageW_[ia + 1] - averageW_[ia]) * fa;
    }

  private:
    using Table = std::array<std::array<double, kSize>, kSize>;

    // Uses the midpoints of a regular 32 by 32 grid rather than random numbers, so each build
    // gives the same tables.
    AlbedoTables() {
        constexpr int kStrata = 32;
        for (int ia = 0; ia < kSize; ++ia) {
            const double alpha = kMinRoughness + (1.0 - kMinRoughness) * ia / (kSize - 1);
            for (int im = 0; im < kSize; ++im) {
                // The first column stands for mu 0 but is computed at 0.001, which keeps the
                // outgoing cosine above zero.
                const double mu = std::max(1e-3, static_cast<double>(im) / (kSize - 1));
                const HostVec3 wo{std::sqrt(1.0 - mu * mu), 0.0, mu};
                double sum1 = 0.0;
                double sumW = 0.0;
                for (int a = 0; a < kStrata; ++a) {
                    for (int b = 0; b < kStrata; ++b) {
                        const HostVec3 h = SampleVisibleNormal(wo, alpha, (a + 0.5) / kStrata,
                                                               (b + 0.5) / kStrata);
                        const HostVec3 wi = Reflect(wo, h);
                        // A reflection into the surface adds nothing but still counts in the
                        // divisor below. This is part of the energy that the multiple-scattering
                        // term later restores.
                        if (wi.z <= 0.0) {
                            continue;
                        }
                        // f cos / pdf of the visible-normal sampling is G2 / G1(wo).
                        const double weight =
                            (1.0 + SmithLambda(wo.z, alpha)) /
                            (1.0 + SmithLambda(wo.z, alpha) + SmithLambda(wi.z, alpha));
                        const double m = 1.0 - DotProduct(wo, h);
                        sum1 += weight;
                        sumW += weight * m * m * m * m * m;
                    }
                }
                e1_[ia][im] = std::min(1.0, sum1 / (kStrata * kStrata));
                ew_[ia][im] = std::min(1.0, sumW / (kStrata * kStrata));
            }
            // Trapezoids over mu of 2 E(mu) mu.
            double a1 = 0.0;
            double aw = 0.0;
            // The factor 2 cancels the half of the trapezoid rule. For E = 1 each step adds m1 *
            // m1 - m0 * m0, and the sum over the steps is exactly 1.
            for (int im = 0; im + 1 < kSize; ++im) {
                const double m0 = static_cast<double>(im) / (kSize - 1);
                const double m1 = static_cast<double>(im + 1) / (kSize - 1);
                a1 += (e1_[ia][im] * m0 + e1_[ia][im + 1] * m1) * (m1 - m0);
                aw += (ew_[ia][im] * m0 + ew_[ia][im + 1] * m1) * (m1 - m0);
            }
            average1_[ia] = std::min(1.0, a1);
            averageW_[ia] = std::min(1.0, aw);
        }
    }

    Table e1_{};
    Table ew_{};
    std::array<double, kSize> average1_{};
    std::array<double, kSize> averageW_{};
};

// Kulla and Conty's colour of the multiply scattered light of a lobe.
double MultipleScatterFresnel(double f0, double average1) {
    // The cosine-weighted average of Schlick's Fresnel: 0.04 gives 0.04 + 0.96 / 21, about 0.086.
    // With f0 = 1 the function returns 1, so a perfect mirror material loses nothing.
    const double fAverage = f0 + (1.0 - f0) / 21.0;
    return fAverage * fAverage * average1 / (1.0 - fAverage * (1.0 - average1));
}

using LobeSet = BrdfLobes;

// Requires wo.z above 0, which the Brdf constructor checks; the inputs of the look are clamped
// here.
LobeSet Prepare(const SurfaceLook& look, HostVec3 wo) {
    const AlbedoTables& tables = AlbedoTables::Shared();
    LobeSet s;
    const double metallic = Clamp01(look.metallic);
    s.alpha = Alpha(look.roughness);
    s.coatAlpha = Alpha(look.coatRoughness);
    s.dielectricF0 = Clamp01(look.specularF0);
    const Rgb base{Clamp01(look.baseColor.r), Clamp01(look.baseColor.g), Clamp01(look.baseColor.b)};
    // Half metallic, with a dielectric f0 of 0.04 and a base of 0.8, gives 0.42.
    s.f0 = Rgb{s.dielectricF0, s.dielectricF0, s.dielectricF0} * (1.0 - metallic) + base * metallic;
    s.coat = Clamp01(look.coat);
    const double mu = Clamp01(wo.z);
    double ew = 0.0;
    double ewAverage = 0.0;
    tables.At(mu, s.alpha, &s.e1Out, &ew);
    tables.AverageAt(s.alpha, &s.e1Average, &ewAverage);
    const auto ms = [&](double f0) { return MultipleScatterFresnel(f0, s.e1Average); };
    // This colour is not linear in f0, so the dielectric and the metal are computed apart and then
    // blended, instead of being taken from the blended f0.
    s.msFresnel =
        Rgb{ms(s.dielectricF0), ms(s.dielectricF0), ms(s.dielectricF0)} * (1.0 - metallic) +
        Rgb{ms(base.r), ms(base.g), ms(base.b)} * metallic;
    // Metal and transmitted light take their share from the diffuse base: metallic 0.25 and
    // transmission 0.5 leave 0.75 * 0.5 = 0.375.
    s.diffuseWeight = (1.0 - metallic) * (1.0 - Clamp01(look.transmission));
    // The share of light that gets past the dielectric lobe to the base. It uses the dielectric
    // f0, not the blend, because the metal part has no base below it.
    s.dielectricOut = 1.0 - LobeAlbedo(mu, s.alpha, s.dielectricF0);
    s.dielectricAverage = 1.0 - LobeAverageAlbedo(s.alpha, s.dielectricF0);
    // Without a coat this is skipped, yet coatAlbedoOut is read below, so its default must be 0.
    if (s.coat > 0.0) {
        double coatEw = 0.0;
        double coatEwAverage = 0.0;
        tables.At(mu, s.coatAlpha, &s.coatE1Out, &coatEw);
        tables.AverageAt(s.coatAlpha, &s.coatE1Average, &coatEwAverage);
        s.coatMsFresnel = MultipleScatterFresnel(kCoatF0, s.coatE1Average);
        s.coatAlbedoOut = s.coat * LobeAlbedo(mu, s.coatAlpha, kCoatF0);
    }
    const Rgb specularAlbedo{LobeAlbedo(mu, s.alpha, s.f0.r), LobeAlbedo(mu, s.alpha, s.f0.g),
                             LobeAlbedo(mu, s.alpha, s.f0.b)};
    const double under = 1.0 - s.coatAlbedoOut;
    const double wCoat = s.coatAlbedoOut;
    // The pick weights estimate how much each lobe reflects towards wo. The floor of 0.001 keeps
    // the total above zero for a black surface, so the divisions below are defined. Weights of
    // 0.05 for specular and 0.45 for diffuse become picks of 0.1 and 0.9.
    const double wSpecular = under * std::max(Luminance(specularAlbedo), 1e-3);
    const double wDiffuse =
        under * s.diffuseWeight * Clamp01(look.diffuse) * Luminance(base) * s.dielectricOut;
    const double total = wCoat + wSpecular + wDiffuse;
    s.pickCoat = wCoat / total;
    s.pickSpecular = wSpecular / total;
    s.pickDiffuse = wDiffuse / total;
    return s;
}

// One GGX lobe's f cos with the Fresnel factor left to the caller: the
// single-scattering part without F, and the multiple-scattering shape.
void LobeTerms(HostVec3 wo, HostVec3 wi, double alpha, double e1Out, double e1Average,
               double* single, double* fresnelWeight, double* multiple) {
    const HostVec3 h = Normalized(wo + wi);
    // The joint shadowing and masking of both directions. The wi.z below the usual microfacet
    // fraction cancels against the cosine, so single divides by wo.z only.
    const double g2 = 1.0 / (1.0 + SmithLambda(wo.z, alpha) + SmithLambda(wi.z, alpha));
    *single = GgxDistribution(h.z, alpha) * g2 / (4.0 * wo.z);
    const double m = Clamp01(1.0 - DotProduct(wo, h));
    *fresnelWeight = m * m * m * m * m;
    double e1In = 0.0;
    double ignored = 0.0;
    // The multiple-scattering shape takes the missing energy at both ends. Integrated over wi it
    // comes to 1 - e1Out, just what single scattering lost. The floor of 1e-6 guards against an
    // average albedo near 1.
    AlbedoTables::Shared().At(wi.z, alpha, &e1In, &ignored);
    *multiple = (1.0 - e1Out) * (1.0 - e1In) / (kPi * std::max(1e-6, 1.0 - e1Average)) * wi.z;
}

// Lifts a uniform point on the unit disk to the hemisphere, which gives the density z / pi that
// PdfWith uses for the diffuse lobe.
HostVec3 CosineDirection(double u1, double u2) {
    const double r = std::sqrt(u1);
    const double phi = 2.0 * kPi * u2;
    return {r * std::cos(phi), r * std::sin(phi), std::sqrt(std::max(0.0, 1.0 - u1))};
}

// Sums the lobes weighted by their pick chance, because the same wi could have come from more than
// one of them. The weights have to match the choice made in Brdf::Sample, or estimates would be
// biased.
double PdfWith(const LobeSet& s, HostVec3 wo, HostVec3 wi) {
    if (wo.z <= 0.0 || wi.z <= 0.0) {
        return 0.0;
    }
    double pdf = 0.0;
    if (s.pickCoat > 0.0) {
        pdf += s.pickCoat * LobePdf(wo, wi, s.coatAlpha);
    }
    pdf += s.pickSpecular * LobePdf(wo, wi, s.alpha);
    pdf += s.pickDiffuse * wi.z / kPi;
    return pdf;
}

}  // namespace

// Clamps alpha first; the internal function takes it as already in range.
HostVec3 SampleGgxVisibleNormal(HostVec3 wo, double alpha, double u1, double u2) {
    return SampleVisibleNormal(wo, Alpha(alpha), u1, u2);
}

// Needs a unit normal. The sign follows n.z, so sign + n.z is at least 1 in size and the division
// below cannot hit zero, even for a normal pointing straight down.
ShadingFrame::ShadingFrame(HostVec3 n) : normal(n) {
    // Duff et al.'s branchless basis.
    const double sign = std::copysign(1.0, n.z);
    const double a = -1.0 / (sign + n.z);
    const double b = n.x * n.y * a;
    tangent = {1.0 + sign * n.x * n.x * a, sign * b, -sign * n.x};
    bitangent = {b, sign + n.y * n.y * a, -n.y};
}

// At cosHalf 1 and alpha 0.5, d is 0.25 and the result is 0.25 / (pi * 0.0625), about 1.27. Half
// vectors below the surface give 0.
double GgxDistribution(double cosHalf, double alpha) {
    if (cosHalf <= 0.0) {
        return 0.0;
    }
    const double a2 = alpha * alpha;
    const double c2 = cosHalf * cosHalf;
    const double d = c2 * (a2 - 1.0) + 1.0;
    return a2 / (kPi * d * d);
}

double SmithLambda(double cosTheta, double alpha) {
    // The floor keeps the tangent finite at grazing angles. The cosine enters squared, so its sign
    // is lost and callers must test the hemisphere themselves. For cosine 0.5 and alpha 1, tan2 is
    // 3 and the result 0.5, a masking of 2/3.
    const double c2 = std::max(cosTheta * cosTheta, 1e-12);
    const double tan2 = std::max(0.0, 1.0 - c2) / c2;
    return 0.5 * (-1.0 + std::sqrt(1.0 + alpha * alpha * tan2));
}

double LobeAlbedo(double mu, double alpha, double f0) {
    double e1 = 0.0;
    double ew = 0.0;
    const AlbedoTables& tables = AlbedoTables::Shared();
    tables.At(mu, alpha, &e1, &ew);
    double average1 = 0.0;
    double averageW = 0.0;
    tables.AverageAt(alpha, &average1, &averageW);
    // Combines the two tables into the albedo for this f0; the next line adds the multiply
    // scattered part. With f0 = 1 the sum is e1 + (1 - e1) = 1.
    const double single = f0 * e1 + (1.0 - f0) * ew;
    return std::min(1.0, single + (1.0 - e1) * MultipleScatterFresnel(f0, average1));
}

// The cosine-weighted average of the lobe's albedo, which Prepare uses to normalise the diffuse
// coupling.
double LobeAverageAlbedo(double alpha, double f0) {
    double average1 = 0.0;
    double averageW = 0.0;
    AlbedoTables::Shared().AverageAt(alpha, &average1, &averageW);
    const double single = f0 * average1 + (1.0 - f0) * averageW;
    return std::min(1.0, single + (1.0 - average1) * MultipleScatterFresnel(f0, average1));
}

Brdf::Brdf(const SurfaceLook& look, HostVec3 wo) : look_(look), wo_(wo) {
    // For a view from below, the lobes are left unprepared; Evaluate, Pdf and Sample each test
    // wo.z before using them.
    if (wo.z > 0.0) {
        lobes_ = Prepare(look, wo);
    }
}

Rgb Brdf::Evaluate(HostVec3 wi) const {
    const SurfaceLook& look = look_;
    const HostVec3 wo = wo_;
    const LobeSet& s = lobes_;
    if (wo.z <= 0.0 || wi.z <= 0.0) {
        return {};
    }
    double single = 0.0;
    double weight = 0.0;
    double multiple = 0.0;
    LobeTerms(wo, wi, s.alpha, s.e1Out, s.e1Average, &single, &weight, &multiple);
    // Captures weight by reference, so after the second LobeTerms call the same lambda yields the
    // coat's Fresnel.
    const auto fresnel = [&](double f0) { return f0 + (1.0 - f0) * weight; };
    Rgb result =
        Rgb{fresnel(s.f0.r), fresnel(s.f0.g), fresnel(s.f0.b)} * single + s.msFresnel * multiple;
    if (s.diffuseWeight > 0.0) {
        const double dielectricIn = 1.0 - LobeAlbedo(wi.z, s.alpha, s.dielectricF0);
        // Light must cross the dielectric lobe on the way in and out. Dividing by the average
        // makes the base, integrated over wi, reflect dielectricOut times its colour, and the
        // expression stays the same when wi and wo are swapped.
        const double coupling =
            s.dielectricOut * dielectricIn / std::max(1e-6, s.dielectricAverage);
        const Rgb base{Clamp01(look.baseColor.r), Clamp01(look.baseColor.g),
                       Clamp01(look.baseColor.b)};
        result = result + base * (s.diffuseWeight * Clamp01(look.diffuse) * coupling * wi.z / kPi);
    }
    if (s.coat > 0.0) {
        const double coatIn = s.coat * LobeAlbedo(wi.z, s.coatAlpha, kCoatF0);
        // The coat dims what lies below it in both directions, so this has to happen before the
        // coat's own reflection is added.
        result = result * ((1.0 - s.coatAlbedoOut) * (1.0 - coatIn));
        LobeTerms(wo, wi, s.coatAlpha, s.coatE1Out, s.coatE1Average, &single, &weight, &multiple);
        const double coat = s.coat * (fresnel(kCoatF0) * single + s.coatMsFresnel * multiple);
        result = result + Rgb{coat, coat, coat};
    }
    return result;
}

double Brdf::Pdf(HostVec3 wi) const {
    return PdfWith(lobes_, wo_, wi);
}

BrdfSample Brdf::Sample(double u1, double u2, double u3) const {
    BrdfSample sample;
    const HostVec3 wo = wo_;
    const LobeSet& s = lobes_;
    if (wo.z <= 0.0) {
        return sample;
    }
    // u1 only chooses the lobe, in the order diffuse, coat, specular. With picks of 0.6, 0.1 and
    // 0.3, a u1 of 0.65 takes the coat and 0.8 the specular lobe.
    if (u1 < s.pickDiffuse) {
        sample.wi = CosineDirection(u2, u3);
    } else {
        const double alpha = u1 < s.pickDiffuse + s.pickCoat ? s.coatAlpha : s.alpha;
        sample.wi = Reflect(wo, SampleVisibleNormal(wo, alpha, u2, u3));
    }
    // Reflection about a tilted normal can end below the surface; the sample then returns before a
    // density is assigned.
    if (sample.wi.z <= 0.0) {
        return sample;
    }
    sample.pdf = PdfWith(s, wo, sample.wi);
    return sample;
}

// This and the two functions after it prepare the lobes on each call. For many directions with one
// wo, a kept Brdf avoids that work.
Rgb EvaluateBrdf(const SurfaceLook& look, HostVec3 wo, HostVec3 wi) {
    return Brdf(look, wo).Evaluate(wi);
}

double BrdfPdf(const SurfaceLook& look, HostVec3 wo, HostVec3 wi) {
    return Brdf(look, wo).Pdf(wi);
}

BrdfSample SampleBrdf(const SurfaceLook& look, HostVec3 wo, double u1, double u2, double u3) {
    return Brdf(look, wo).Sample(u1, u2, u3);
}

Rgb SpecularAlbedo(const SurfaceLook& look, double cosOut) {
    const double mu = Clamp01(cosOut);
    const double metallic = Clamp01(look.metallic);
    const double alpha = Alpha(look.roughness);
    const double f0d = Clamp01(look.specularF0);
    const auto channel = [&](double base) {
        // The same blend of dielectric and base as in Prepare, one channel at a time.
        return LobeAlbedo(mu, alpha, f0d + (Clamp01(base) - f0d) * metallic);
    };
    const double coat = Clamp01(look.coat) * LobeAlbedo(mu, Alpha(look.coatRoughness), kCoatF0);
    const Rgb base{channel(look.baseColor.r), channel(look.baseColor.g), channel(look.baseColor.b)};
    // The coat hides part of the lobe below and adds its own uncoloured reflection.
    return base * (1.0 - coat) + Rgb{coat, coat, coat};
}

Rgb TransmittedFraction(const SurfaceLook& look, double cosOut) {
    const double mu = Clamp01(cosOut);
    // The counterpart of Prepare's diffuse weight: together they make up 1 - metallic, so light is
    // shared between base and transmission without being counted twice.
    const double weight = (1.0 - Clamp01(look.metallic)) * Clamp01(look.transmission);
    if (weight <= 0.0) {
        return {};
    }
    const double through = 1.0 - LobeAlbedo(mu, Alpha(look.roughness), Clamp01(look.specularF0));
    const double coat =
        1.0 - Clamp01(look.coat) * LobeAlbedo(mu, Alpha(look.coatRoughness), kCoatF0);
    const Rgb base{Clamp01(look.baseColor.r), Clamp01(look.baseColor.g), Clamp01(look.baseColor.b)};
    // What remains after the coat and the dielectric lobe have reflected their part, tinted by the
    // base: weight 0.5, through 0.9 and no coat give 0.45 of the base colour.
    return base * (weight * through * coat);
}

}  // namespace host
