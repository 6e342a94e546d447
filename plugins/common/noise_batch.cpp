// Compiled once per instruction set by Highway (foreach_target.h includes
// this file again for each); the widest one the processor offers is chosen
// at the first call, or once for a FractalNoise (ChosenFractalKernels).
// Some steps take an instruction that only some sets have (a rounding, a
// blend by the sign bit) where it gives the same bits. Each step below is
// the step of the same name in noise.cpp, lane by lane, in the same order: a
// change there must be made here too (the bit-identity test compares them on
// every instruction set). Built with -ffp-contract=off, so no multiply and
// add are ever fused.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "common/noise_batch.cpp"
#include "common/noise_batch.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace qplug {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// At most 16 lanes, so that the batch's capacity is a whole number of
// vectors on any processor.
using DF = hn::CappedTag<float, 16>;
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

// Cell of hash.h's bounds: +-1e9, 0 for a coordinate that is not a number.
// Min and Max are exact on numbers, and no bound is a zero whose sign could
// tell the two apart.
HWY_INLINE VF Bounded(VF v) {
    const DF df;
    const VF number = hn::IfThenElseZero(v == v, v);
    return hn::Min(hn::Max(number, hn::Set(df, -1.0e9f)), hn::Set(df, 1.0e9f));
}

// Split's fraction of v in the cell that begins at start: 0 to 1.
HWY_INLINE VF Fraction(VF v, VF start) {
    const DF df;
    VF frac = hn::Sub(v, start);
    frac = hn::IfThenElseZero(frac >= hn::Zero(df), frac);
    const VF one = hn::Set(df, 1.0f);
    return hn::IfThenElse(one < frac, one, frac);
}

// ConvertTo for a bounded v. Highway's own fixes up lanes beyond the i32
// range, four more instructions that Bounded makes useless.
HWY_INLINE VI Truncate(VF v) {
    const DI di;
#if HWY_TARGET == HWY_AVX2
    (void)di;
    return VI{_mm256_cvttps_epi32(v.raw)};
#elif HWY_TARGET == HWY_SSE4
    (void)di;
    return VI{_mm_cvttps_epi32(v.raw)};
#else
    return hn::ConvertTo(di, v);
#endif
}

// Split: the cell of hash.h's Cell and the fraction within it.
HWY_INLINE VI Split(VF v, VF& frac) {
    const DF df;
    const DI di;
    const VF w = Bounded(v);
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4
    // One rounding instruction: the floor of a bounded coordinate is exact
    // as a float and as an integer. Adding +0 gives the cell's start the
    // sign that the integer converted back has (+0 where the floor is -0).
    const VF floor = hn::Floor(w);
    frac = Fraction(v, hn::Add(floor, hn::Zero(df)));
    return Truncate(floor);
#else
    // Truncate, then step down for a negative value with a fraction.
    const VI truncated = Truncate(w);
    const auto stepDown = hn::RebindMask(di, w < hn::ConvertTo(df, truncated));
    const VI cell = hn::Sub(truncated, hn::IfThenElseZero(stepDown, hn::Set(di, 1)));
    frac = Fraction(v, hn::ConvertTo(df, cell));
    return cell;
#endif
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

// Grad of noise.cpp: the two terms of kGradientTerms[hash & 15], picked
// by the bits of the index as Perlin's improved noise picks them (bit 3: y
// rather than x; index below 4: y, 12 or 14: x, else z), each negated by
// its sign bit (bits 0 and 1).
HWY_INLINE VF Grad(VU hash, VF x, VF y, VF z) {
    const DF df;
    const DU du;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4
    // A blend that looks at the sign bit alone: bit 3 shifted there.
    const VF u = hn::IfNegativeThenElse(hn::BitCast(df, hn::ShiftLeft<28>(hash)), y, x);
#else
    // Not IfNegativeThenElse: on SSSE3 and the one-lane target it does not
    // look at the sign bit alone.
    const VF u = hn::IfThenElse(hn::RebindMask(df, hn::TestBit(hash, hn::Set(du, 8u))), y, x);
#endif
    const VF zOrX = hn::IfThenElse(
        hn::RebindMask(df, hn::And(hash, hn::Set(du, 13u)) == hn::Set(du, 12u)), x, z);
    const VF v = hn::IfThenElse(hn::RebindMask(df, hn::And(hash, hn::Set(du, 12u)) == hn::Zero(du)),
                                y, zOrX);
    const VU signBit = hn::Set(du, 0x80000000u);
    const VF signedU = hn::Xor(u, hn::BitCast(df, hn::ShiftLeft<31>(hash)));
    const VF signedV = hn::Xor(v, hn::BitCast(df, hn::And(hn::ShiftLeft<30>(hash), signBit)));
    return hn::Add(signedU, signedV);
}

// GradientNoise with the seed's first step (Mix32(seed ^ 0x9e3779b9))
// already taken.
HWY_INLINE VF GradientNoiseHashed(VF px, VF py, VF pz, VU h) {
    const DF df;
    const DU du;
    VF fx, fy, fz;
    const VI cx = Split(px, fx), cy = Split(py, fy), cz = Split(pz, fz);
    const VF u = Fade(fx), v = Fade(fy), w = Fade(fz);

    // CornerHashes.
    const VU one = hn::Set(du, 1u);
    const VU x0 = hn::BitCast(du, cx), y0 = hn::BitCast(du, cy), z0 = hn::BitCast(du, cz);
    const VU x1 = hn::Add(x0, one), y1 = hn::Add(y0, one), z1 = hn::Add(z0, one);
    const VU hx0 = Mix32(hn::Xor(h, x0)), hx1 = Mix32(hn::Xor(h, x1));
    const VU h00 = Mix32(hn::Xor(hx0, y0)), h10 = Mix32(hn::Xor(hx1, y0));
    const VU h01 = Mix32(hn::Xor(hx0, y1)), h11 = Mix32(hn::Xor(hx1, y1));

    const VF ox = hn::Sub(fx, hn::Set(df, 1.0f));
    const VF oy = hn::Sub(fy, hn::Set(df, 1.0f));
    const VF oz = hn::Sub(fz, hn::Set(df, 1.0f));
    // Corner i at (i & 1, i >> 1 & 1, i >> 2 & 1); x - 0 is x exactly.
    const VF c0 = Grad(Mix32(hn::Xor(h00, z0)), fx, fy, fz);
    const VF c1 = Grad(Mix32(hn::Xor(h10, z0)), ox, fy, fz);
    const VF c2 = Grad(Mix32(hn::Xor(h01, z0)), fx, oy, fz);
    const VF c3 = Grad(Mix32(hn::Xor(h11, z0)), ox, oy, fz);
    const VF c4 = Grad(Mix32(hn::Xor(h00, z1)), fx, fy, oz);
    const VF c5 = Grad(Mix32(hn::Xor(h10, z1)), ox, fy, oz);
    const VF c6 = Grad(Mix32(hn::Xor(h01, z1)), fx, oy, oz);
    const VF c7 = Grad(Mix32(hn::Xor(h11, z1)), ox, oy, oz);

    const VF x00 = Lerp(c0, c1, u), x10 = Lerp(c2, c3, u);
    const VF x01 = Lerp(c4, c5, u), x11 = Lerp(c6, c7, u);
    const VF n = Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
    // std::clamp(n, -1, 1); n is a number.
    return hn::Min(hn::Max(n, hn::Set(df, -1.0f)), hn::Set(df, 1.0f));
}

HWY_INLINE VF GradientNoise(VF px, VF py, VF pz, VU seed) {
    const DU du;
    return GradientNoiseHashed(px, py, pz, Mix32(hn::Xor(seed, hn::Set(du, 0x9e3779b9U))));
}

}  // namespace

void GradientNoiseLanes(NoiseBatch* batch) {
    const DF df;
    const DU du;
    const size_t lanes = hn::Lanes(df);
    const size_t end = (batch->count + lanes - 1) / lanes * lanes;
    // Zeros after the last entry, to the end of its vector (a masked store
    // would be simpler, but is slow on some processors).
    static_assert(NoiseBatch::kStorage - NoiseBatch::kCapacity >= 16);
    hn::StoreU(hn::Zero(df), df, batch->x + batch->count);
    hn::StoreU(hn::Zero(df), df, batch->y + batch->count);
    hn::StoreU(hn::Zero(df), df, batch->z + batch->count);
    hn::StoreU(hn::Zero(du), du, batch->seed + batch->count);
    for (size_t i = 0; i < end; i += lanes) {
        const VF n = GradientNoise(hn::Load(df, batch->x + i), hn::Load(df, batch->y + i),
                                   hn::Load(df, batch->z + i), hn::Load(du, batch->seed + i));
        hn::Store(n, df, batch->value + i);
    }
}

// Octave i's noise for the octaves of lanes i onward.
HWY_INLINE VF OctaveNoise(VF px, VF py, VF pz, const uint32_t* seedHash, const float* frequency,
                          size_t i) {
    const DF df;
    const DU du;
    const VF f = hn::LoadU(df, frequency + i);
    const VF shift = hn::Load(df, kOctaves.shift.data() + i);
    const VF x = hn::Add(hn::Mul(px, f), shift);
    const VF y = hn::Sub(hn::Mul(py, f), shift);
    const VF z = hn::Add(hn::Mul(pz, f), hn::Load(df, kOctaves.halfShift.data() + i));
    return GradientNoiseHashed(x, y, z, hn::LoadU(du, seedHash + i));
}

void OctaveLanes(QMVec3 p, const uint32_t* seedHash, const float* frequency, size_t count,
                 float* out) {
    const DF df;
    const size_t lanes = hn::Lanes(df);
    const VF px = hn::Set(df, p.x), py = hn::Set(df, p.y), pz = hn::Set(df, p.z);
    // kMaxOctaves is a whole number of vectors of at most 16 lanes.
    for (size_t i = 0; i < count; i += lanes) {
        hn::StoreU(OctaveNoise(px, py, pz, seedHash, frequency, i), df, out + i);
    }
}

// sum plus lanes 0 to n - 1 of v, one addition after another. The lanes are
// taken from the register: loads of a vector just stored wait until the
// store can be forwarded.
template <class D>
HWY_INLINE float AddLanes(D d, hn::Vec<D> v, size_t n, float sum) {
#if HWY_TARGET == HWY_SCALAR
    (void)d;
    return n > 0 ? sum + hn::GetLane(v) : sum;
#else
    constexpr size_t kLanes = hn::MaxLanes(D());
    if constexpr (kLanes > 4) {
        const hn::Half<D> dh;
        constexpr size_t kHalf = kLanes / 2;
        sum = AddLanes(dh, hn::LowerHalf(dh, v), n < kHalf ? n : kHalf, sum);
        return n > kHalf ? AddLanes(dh, hn::UpperHalf(dh, v), n - kHalf, sum) : sum;
    } else {
        // Each lane shifted down on its own, so that only the additions
        // wait for one another; n is at least 1.
        static_assert(kLanes == 4);
        sum += hn::GetLane(v);
        if (n > 1) {
            sum += hn::GetLane(hn::ShiftRightLanes<1>(d, v));
            if (n > 2) {
                sum += hn::GetLane(hn::ShiftRightLanes<2>(d, v));
                if (n > 3) {
                    sum += hn::GetLane(hn::ShiftRightLanes<3>(d, v));
                }
            }
        }
        return sum;
    }
#endif
}

// The terms of the octaves of lanes i onward: factor times the noise or its
// absolute value.
template <bool kAbsolute>
HWY_INLINE VF Term(VF px, VF py, VF pz, const uint32_t* seedHash, const float* frequency,
                   const float* factor, size_t i) {
    const DF df;
    VF n = OctaveNoise(px, py, pz, seedHash, frequency, i);
    if (kAbsolute) {
        n = hn::Abs(n);
    }
    return hn::Mul(hn::LoadU(df, factor + i), n);
}

// FractalSumFn: the terms side by side, then added up one after another.
template <bool kAbsolute>
HWY_INLINE float SumLanes(QMVec3 p, const uint32_t* seedHash, const float* frequency,
                          const float* factor, size_t count) {
    const DF df;
    const size_t lanes = hn::Lanes(df);
    const VF px = hn::Set(df, p.x), py = hn::Set(df, p.y), pz = hn::Set(df, p.z);
    if (count == 0) {
        return 0.0f;
    }
    // Mostly one vector holds every octave: no loop for the sum to be kept
    // across.
    if (count <= lanes) {
        return AddLanes(df, Term<kAbsolute>(px, py, pz, seedHash, frequency, factor, 0), count,
                        0.0f);
    }
    float sum = 0.0f;
    for (size_t i = 0; i < count; i += lanes) {
        sum = AddLanes(df, Term<kAbsolute>(px, py, pz, seedHash, frequency, factor, i), count - i,
                       sum);
    }
    return sum;
}

float FbmLanes(QMVec3 p, const uint32_t* seedHash, const float* frequency, const float* factor,
               size_t count) {
    return SumLanes<false>(p, seedHash, frequency, factor, count);
}

float TurbulenceLanes(QMVec3 p, const uint32_t* seedHash, const float* frequency,
                      const float* factor, size_t count) {
    return SumLanes<true>(p, seedHash, frequency, factor, count);
}

int64_t Target() {
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace qplug
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <dlfcn.h>

namespace qplug {
namespace {

// Highway's shared library calibrates a timer when it is loaded, some
// milliseconds each time. The engine loads and unloads each component
// library several times while it starts, and with the last one out Highway
// went too: ten loads, some fifty milliseconds. Held here, it is loaded
// once per process.
bool KeepHighwayLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&hwy::SupportedTargets), &info) == 0 ||
        info.dli_fname == nullptr) {
        return false;
    }
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
[[maybe_unused]] const bool gHighwayKept = KeepHighwayLoaded();

}  // namespace

HWY_EXPORT(GradientNoiseLanes);

void GradientNoiseBatch(NoiseBatch& batch) {
    HWY_DYNAMIC_DISPATCH(GradientNoiseLanes)(&batch);
}

HWY_EXPORT(OctaveLanes);

HWY_EXPORT(Target);

int64_t NoiseBatchTarget() {
    return HWY_DYNAMIC_DISPATCH(Target)();
}

HWY_EXPORT(FbmLanes);
HWY_EXPORT(TurbulenceLanes);

FractalKernels ChosenFractalKernels() {
    // What HWY_DYNAMIC_DISPATCH does at each call, done once: choose the
    // target if nothing has yet, then take each table's entry for it.
    hwy::ChosenTarget& chosen = hwy::GetChosenTarget();
    if (!chosen.IsInitialized()) {
        chosen.Update(hwy::SupportedTargets());
    }
    const size_t index = chosen.GetIndex();
    return {HWY_DISPATCH_TABLE(OctaveLanes)[index], HWY_DISPATCH_TABLE(FbmLanes)[index],
            HWY_DISPATCH_TABLE(TurbulenceLanes)[index], HWY_DISPATCH_TABLE(Target)[index]()};
}

}  // namespace qplug
#endif
