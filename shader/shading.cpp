/*
 * Turns the inputs and geometry of one sample into a colour. Shade gathers a diffuse part (0 to 1)
 * and a highlight part (0 to 255) over both lights, then lets reflection and transparency each
 * take their share out of the diffuse part before the surface colour multiplies what is left.
 * Highlights, reflected and transmitted light are added on top, and the sum is clamped before
 * alpha blends it with the checkerboard. The anisotropy is carried from the first light to the
 * second, because AnisotropicTerm may change it.
 */
#include "shader/shading.h"

#include <cmath>

namespace {

// 1 / (255 * sqrt(3)): a white light has intensity 1.
constexpr float kIntensityScale = 0.0022641188f;
constexpr float kSevenPi = 21.991148f;
constexpr float kPi = 3.14159265f;

Vec3 AsVec(const ColorRGB& c) {
    return Vec3{c.red, c.green, c.blue};
}

ColorRGB AsColor(const Vec3& v) {
    return ColorRGB{v.x, v.y, v.z};
}

Vec3 Multiply(const Vec3& a, const Vec3& b) {
    return Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
}

// A value that is not a number (from a linked input that gave none) counts
// as below the range, so no NaN reaches the renderer.
float Clamp(float value, float low, float high) {
    // The negated test is what catches NaN, for which value >= low is false; written as value <
    // low it would let NaN through.
    return !(value >= low) ? low : (value > high ? high : value);
}

struct Light {
    Vec3 direction;
    Vec3 color;
    float nl;
    float intensity;
};

// The anisotropic highlight of one light; may set aniso to 0.1 when the
// direction lies too close to the normal.
float AnisotropicTerm(Vec3 direction, const Light& light, const Vec3& n, const Vec3& i,
                      float glossiness, float* aniso) {
    // Near the normal the cross product below shrinks towards zero and gives no usable tangent, so
    // a tilted direction stands in. The 0.1 written to aniso also reaches the caller's blend and
    // the next light.
    if (std::fabs(Dot(direction, n)) > 0.999) {
        direction = n + Vec3{0.1f, 0.2f, 0.3f};
        *aniso = 0.1f;
    }
    const Vec3 x = Normalize(Cross(direction, n));
    const Vec3 y = Normalize(Cross(x, n));
    const float nv = Dot(n, -i);
    const Vec3 h = Normalize(light.direction + (-i));
    // The two widths of the highlight: with glossiness 0.5 and aniso 0.5, ax is 0.175 and ay is
    // 0.125 * 0.5 + 0.175 = 0.2375. At aniso 0 they are equal.
    const float ax = 0.25f - 0.15f * glossiness;
    const float ay = (0.3f - ax) * *aniso + ax;
    const float hx = Dot(h, x) / ax;
    const float hy = Dot(h, y) / ay;
    const float e = hx * hx + hy * hy;
    const float view = nv * light.nl;
    // Seen from behind the surface the term has no meaning: no highlight
    // rather than a NaN or an infinity in the colour.
    if (!(view > 0.0f)) {
        return 0.0f;
    }
    return std::exp(-2.0f * e / (1.0f + Dot(h, n))) / std::sqrt(view) / (ax * ay * kSevenPi);
}

}  // namespace

ColorRGB CheckerboardBackground(const Vec3& w, const Vec3& v, const ColorRGB& a,
                                const ColorRGB& b) {
    if (v.z == 0.0f) {
        return a;
    }
    // From w = (0, 0, 1) along v = (0.3, 0, -1), d is 0.8 and p.x is 0.24; the floors are 1 and 0,
    // their sum is odd, and colour b shows.
    const float d = (0.2f - w.z) / v.z;
    const Vec3 p = w + v * d;
    const float i = std::floor(5.0f * p.x) + std::floor(5.0f * p.y);
    if (!std::isfinite(i)) {
        return a;
    }
    // Parity without a conversion to an integer type that could overflow.
    return std::fmod(i, 2.0f) == 0.0f ? a : b;
}

ColorRGB Shade(const ShadingInputs& inputs, const ShadingGeometry& geometry) {
    const Vec3 n0 = geometry.normal;
    const Vec3 n = geometry.bumpedNormal;

    const Vec3 i = geometry.incident;
    Light lights[2] = {
        {inputs.lights[0].direction, AsVec(inputs.lights[0].color), 0.0f, 0.0f},
        {inputs.lights[1].direction, AsVec(inputs.lights[1].color), 0.0f, 0.0f},
    };
    for (Light& light : lights) {
        light.nl = Dot(light.direction, n);
        light.intensity = Length(light.color) * kIntensityScale;
    }

    const float specLevel = inputs.specularLevel;
    const float glossiness = inputs.glossiness;
    // Runs from 2 at glossiness 0 to 82 at glossiness 1.
    const float specExponent = glossiness * 80.0f + 2.0f;
    const float metal = inputs.metalHighlight;
    float aniso = inputs.anisotropy;
    const float coatLevel = inputs.clearCoatLevel;
    const float coatExponent = inputs.clearCoatGlossiness * 80.0f + 2.0f;
    const float coatThickness = inputs.clearCoatThickness;
    const float coatSmoothing = inputs.clearCoatSmoothing;
    // Smoothing 0 keeps the bumped normal and 1 goes back to the unbumped one. Reflection and
    // refraction below use this normal too, even without a coat.
    const Vec3 nc = Normalize(n + (n0 - n) * coatSmoothing);
    const float diffuseLevel = inputs.diffuseLevel;
    const Vec3 cs = AsVec(inputs.surfaceColor);

    Vec3 diffuse;    // 0 to 1
    Vec3 highlight;  // 0 to 255
    for (Light& light : lights) {
        float nl = light.nl;
        if (nl > 0.0f) {
            const Vec3 r = n * (2.0f * nl) - light.direction;
            float rv = Dot(r, -i);
            if (rv > 0.0f) {
                float a = aniso > 0.0f ? AnisotropicTerm(inputs.anisotropicDirection, light, n, i,
                                                         glossiness, &aniso)
                                       : 0.0f;
                if (inputs.specularFunction) {
                    rv = inputs.specularFunction(rv);
                    a = inputs.specularFunction(a);
                }
                // A linked function may hand back a negative value, whose
                // fractional power is not a number: no Phong part then.
                const float s1 = rv > 0.0f ? std::pow(rv, specExponent) * specLevel : 0.0f;
                const float s2 = specLevel * a;
                // Anisotropy from 0 to 0.1 fades from Phong to anisotropic: 0.05 gives half of
                // each. At 0.1, the value AnisotropicTerm may set, s2 stands alone.
                const float s =
                    (aniso >= 0.0f && aniso < 0.1f) ? s1 + (s2 - s1) * aniso * 10.0f : s2;
                // Metal 0 keeps the light's colour; metal 1 takes the surface colour, so under a
                // white light a channel of 100 gives 125.
                const Vec3 h = light.color + (cs * (light.intensity * 1.25f) - light.color) * metal;
                highlight += h * s;
            }
            if (inputs.diffuseFunction) {
                nl = inputs.diffuseFunction(nl);
            }
            diffuse += light.color / 255.0f * (diffuseLevel * nl);
        }
        // Stands outside the nl test because the coat has its own normal, which can face a light
        // that the bumped normal turns away from.
        if (coatLevel > 0.001) {
            const Vec3 v =
                coatThickness > 0.001
                    ? Normalize((geometry.texturePoint + nc * coatThickness) - geometry.cameraPoint)
                    : i;
            const float ncl = Dot(nc, light.direction);
            if (ncl > 0.0f) {
                const Vec3 r = nc * (2.0f * ncl) - light.direction;
                const float rv = Dot(r, -v);
                if (rv > 0.0f) {
                    highlight += light.color * (std::pow(rv, coatExponent) * coatLevel);
                }
            }
        }
    }

    const float lum = inputs.luminosity;
    diffuse += Vec3{lum, lum, lum};

    Vec3 reflected;
    const float reflectivity = inputs.reflectivity;
    if (reflectivity > 0.01f) {
        // A linked environment is looked up by the reflected direction.
        const Vec3 rv = Normalize(i + nc * (2.0f * Dot(nc, -i)));
        reflected = AsVec(inputs.environment(rv)) * reflectivity;
        diffuse = diffuse * (1.0f - reflectivity);
    }

    Vec3 transmitted;
    const float transparency = inputs.transparency;
    if (transparency > 0.01f) {
        // The lower bound keeps the divisions by eta away from zero. Below 1 there is a critical
        // angle: eta 0.5 gives asin(0.5), 30 degrees.
        const float eta = Clamp(inputs.refraction, 0.2f, 5.0f);
        const float critical = eta < 1.0f ? std::asin(eta) : kPi;
        const float ci = Dot(nc, -i);
        // Rounding can take the cosine just past 1; acos must not see that.
        if (std::acos(Clamp(ci, -1.0f, 1.0f)) >= critical) {
            const Vec3 rv = Normalize(i + nc * (2.0f * ci));
            transmitted = AsVec(inputs.environment(rv)) * transparency;
        } else {
            // Head-on, ci is 1 and i is -nc, so k is eta - 1 / eta and the sum below reduces to
            // -nc * eta: the ray goes straight on.
            const float k =
                eta * std::sqrt(std::fmax(0.0f, 1.0f - (1.0f - ci * ci) / (eta * eta))) - ci / eta;
            const Vec3 t = Normalize(i / eta - nc * k);
            transmitted = AsVec(CheckerboardBackground(geometry.worldPoint, t, inputs.backgroundA,
                                                       inputs.backgroundB)) *
                          transparency;
        }
        diffuse = diffuse * (1.0f - transparency);
    }

    Vec3 color = Multiply(cs, diffuse) + highlight + reflected + transmitted;
    color = Vec3{Clamp(color.x, 0.0f, 255.0f), Clamp(color.y, 0.0f, 255.0f),
                 Clamp(color.z, 0.0f, 255.0f)};

    const float alpha = inputs.alpha;
    // The background is seen along the unbent ray here. With alpha 0.25, a colour of 100 over a
    // background of 200 gives 175.
    if (alpha < 1.0f) {
        const Vec3 b = AsVec(
            CheckerboardBackground(geometry.worldPoint, i, inputs.backgroundA, inputs.backgroundB));
        color = b + (color - b) * alpha;
    }
    return AsColor(color);
}
