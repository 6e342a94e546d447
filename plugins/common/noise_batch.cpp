// Compiled once per instruction set by Highway (foreach_target.h includes
// this file again for each); the widest one the processor offers is chosen
// at the first call. Each step below is the step of the same name in
// noise.cpp, lane by lane, in the same order: a change there must be made
// here too (the bit-identity test compares them on every instruction set).
// Built with -ffp-contract=off, so no multiply and add are ever fused.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "common/noise_batch.cpp"
#include "common/noise_batch.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <array>

#include "common/gradient_directions.h"

HWY_BEFORE_NAMESPACE();
namespace qplug {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;

// Mix32 of hash.h.
HWY_INLINE VU Mix32(VU x) {
    const DU du;
    x = hn::Xor(x, hn::ShiftRight<16>(x));
    x = hn::Mul(x, hn::Set(du, 0x7feb352dU));
    x = hn::Xor(x, hn::ShiftRight<15>(x));
    x = hn::Mul(x, hn::Set(du, 0x846ca68bU));
    return hn::Xor(x, hn::ShiftRight<16>(x));
}

// Cell of hash.h: floor, bounded to +-1e9, 0 for a coordinate that is not a
// number.
HWY_INLINE VI Cell(VF v) {
    const DF df;
    const DI di;
    const VF low = hn::Set(df, -1.0e9f);
    const VF high = hn::Set(df, 1.0e9f);
    VF w = hn::IfThenElse(v > low, v, hn::IfThenElseZero(v == v, low));
    w = hn::IfThenElse(w > high, high, w);
    const VI truncated = hn::ConvertTo(di, w);
    const auto stepDown = hn::RebindMask(di, w < hn::ConvertTo(df, truncated));
    return hn::Sub(truncated, hn::IfThenElseZero(stepDown, hn::Set(di, 1)));
}

// Split's fraction: 0 to 1 within the cell.
HWY_INLINE VF Fraction(VF v, VI cell) {
    const DF df;
    VF frac = hn::Sub(v, hn::ConvertTo(df, cell));
    frac = hn::IfThenElseZero(frac >= hn::Zero(df), frac);
    const VF one = hn::Set(df, 1.0f);
    return hn::IfThenElse(one < frac, one, frac);
}

HWY_INLINE VF Fade(VF t) {
    const DF df;
    const VF cube = hn::Mul(hn::Mul(t, t), t);
    const VF inner = hn::Add(hn::Mul(t, hn::Sub(hn::Mul(t, hn::Set(df, 6.0f)), hn::Set(df, 15.0f))),
                             hn::Set(df, 10.0f));
    return hn::Mul(cube, inner);
}

HWY_INLINE VF Lerp(VF a, VF b, VF t) {
    return hn::Add(a, hn::Mul(hn::Sub(b, a), t));
}

// The direction kGradientDirections[hash & 15] of every lane.
#if HWY_TARGET == HWY_SCALAR
// One lane: the table itself.
struct Directions {
    static Directions Load() { return {}; }
    void Get(VU hash, VF& dx, VF& dy, VF& dz) const {
        const DF df;
        const GradientDirection& d = kGradientDirections[hn::GetLane(hash) & 15u];
        dx = hn::Set(df, d.x);
        dy = hn::Set(df, d.y);
        dz = hn::Set(df, d.z);
    }
};
#else
// Each axis's code byte (1, 0 or -1 as 0xff) is looked up into the top byte
// of the lane, then shifted down with its sign.
alignas(16) constexpr std::array<uint8_t, 16> kCodesX = GradientDirectionCodes(0);
alignas(16) constexpr std::array<uint8_t, 16> kCodesY = GradientDirectionCodes(1);
alignas(16) constexpr std::array<uint8_t, 16> kCodesZ = GradientDirectionCodes(2);

struct Directions {
    using D8 = hn::Repartition<uint8_t, DF>;
    hn::Vec<D8> x, y, z;

    static Directions Load() {
        const D8 d8;
        return {hn::LoadDup128(d8, kCodesX.data()), hn::LoadDup128(d8, kCodesY.data()),
                hn::LoadDup128(d8, kCodesZ.data())};
    }
    void Get(VU hash, VF& dx, VF& dy, VF& dz) const {
        const DU du;
        // The index in the top byte of each lane; the other bytes look up 0.
        const auto index = hn::BitCast(
            D8(),
            hn::Or(hn::ShiftLeft<24>(hn::And(hash, hn::Set(du, 15u))), hn::Set(du, 0x00808080u)));
        dx = Axis(x, index);
        dy = Axis(y, index);
        dz = Axis(z, index);
    }
    static VF Axis(hn::Vec<D8> codes, hn::Vec<D8> index) {
        const DF df;
        const DI di;
        return hn::ConvertTo(
            df, hn::ShiftRight<24>(hn::BitCast(di, hn::TableLookupBytesOr0(codes, index))));
    }
};
#endif

// Grad of noise.cpp: the dot product of the hashed direction with the
// offset, the three terms added left to right.
HWY_INLINE VF Grad(VU hash, VF x, VF y, VF z, const Directions& table) {
    VF dx, dy, dz;
    table.Get(hash, dx, dy, dz);
    return hn::Add(hn::Add(hn::Mul(dx, x), hn::Mul(dy, y)), hn::Mul(dz, z));
}

HWY_INLINE VF GradientNoise(VF px, VF py, VF pz, VU seed, const Directions& table) {
    const DF df;
    const DU du;
    const VI cx = Cell(px), cy = Cell(py), cz = Cell(pz);
    const VF fx = Fraction(px, cx), fy = Fraction(py, cy), fz = Fraction(pz, cz);
    const VF u = Fade(fx), v = Fade(fy), w = Fade(fz);

    // CornerHashes.
    const VU one = hn::Set(du, 1u);
    const VU x0 = hn::BitCast(du, cx), y0 = hn::BitCast(du, cy), z0 = hn::BitCast(du, cz);
    const VU x1 = hn::Add(x0, one), y1 = hn::Add(y0, one), z1 = hn::Add(z0, one);
    const VU h = Mix32(hn::Xor(seed, hn::Set(du, 0x9e3779b9U)));
    const VU hx0 = Mix32(hn::Xor(h, x0)), hx1 = Mix32(hn::Xor(h, x1));
    const VU h00 = Mix32(hn::Xor(hx0, y0)), h10 = Mix32(hn::Xor(hx1, y0));
    const VU h01 = Mix32(hn::Xor(hx0, y1)), h11 = Mix32(hn::Xor(hx1, y1));

    const VF ox = hn::Sub(fx, hn::Set(df, 1.0f));
    const VF oy = hn::Sub(fy, hn::Set(df, 1.0f));
    const VF oz = hn::Sub(fz, hn::Set(df, 1.0f));
    // Corner i at (i & 1, i >> 1 & 1, i >> 2 & 1); x - 0 is x exactly.
    const VF c0 = Grad(Mix32(hn::Xor(h00, z0)), fx, fy, fz, table);
    const VF c1 = Grad(Mix32(hn::Xor(h10, z0)), ox, fy, fz, table);
    const VF c2 = Grad(Mix32(hn::Xor(h01, z0)), fx, oy, fz, table);
    const VF c3 = Grad(Mix32(hn::Xor(h11, z0)), ox, oy, fz, table);
    const VF c4 = Grad(Mix32(hn::Xor(h00, z1)), fx, fy, oz, table);
    const VF c5 = Grad(Mix32(hn::Xor(h10, z1)), ox, fy, oz, table);
    const VF c6 = Grad(Mix32(hn::Xor(h01, z1)), fx, oy, oz, table);
    const VF c7 = Grad(Mix32(hn::Xor(h11, z1)), ox, oy, oz, table);

    const VF x00 = Lerp(c0, c1, u), x10 = Lerp(c2, c3, u);
    const VF x01 = Lerp(c4, c5, u), x11 = Lerp(c6, c7, u);
    const VF n = Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
    // std::clamp(n, -1, 1).
    const VF lo = hn::Set(df, -1.0f), hi = hn::Set(df, 1.0f);
    return hn::IfThenElse(n < lo, lo, hn::IfThenElse(hi < n, hi, n));
}

}  // namespace

void GradientNoiseLanes(NoiseBatch* batch) {
    const DF df;
    const DU du;
    const size_t lanes = hn::Lanes(df);
    const size_t end = (batch->count + lanes - 1) / lanes * lanes;
    for (size_t i = batch->count; i < end; ++i) {
        batch->x[i] = batch->y[i] = batch->z[i] = 0.0f;
        batch->seed[i] = 0u;
    }
    const Directions table = Directions::Load();
    for (size_t i = 0; i < end; i += lanes) {
        const VF n =
            GradientNoise(hn::Load(df, batch->x + i), hn::Load(df, batch->y + i),
                          hn::Load(df, batch->z + i), hn::Load(du, batch->seed + i), table);
        hn::Store(n, df, batch->value + i);
    }
}

int64_t Target() {
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace qplug
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qplug {

HWY_EXPORT(GradientNoiseLanes);

void GradientNoiseBatch(NoiseBatch& batch) {
    HWY_DYNAMIC_DISPATCH(GradientNoiseLanes)(&batch);
}

HWY_EXPORT(Target);

int64_t NoiseBatchTarget() {
    return HWY_DYNAMIC_DISPATCH(Target)();
}

}  // namespace qplug
#endif
