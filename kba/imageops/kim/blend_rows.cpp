// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the blend kernels without backdrop or destination alpha, compiled once per
// vector target; the last pass (HWY_ONCE) adds the dispatching entry point. Every target forms
// the kernels' integer blend functions exactly (integer quotients below 2^24 through exact
// single-precision division, truncated), the single-precision sums in the kernels' order and
// without fused multiply-adds (the file is built with contraction off), so each gives the
// scalar kernels' bytes. Adding the half in single instead of double precision changes no
// truncated result: the sum of a value below 256 and one half is exact except where it
// enters a binade above a whole number, which it then cannot reach again.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kba/imageops/kim/blend_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "kba/imageops/kim/blend_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace kba_blend_rows {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using D8 = hn::Rebind<uint8_t, DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using Bytes = hn::Vec<D8>;
using LaneIndices = decltype(hn::IndicesFromVec(DF(), hn::Zero(DI())));

VF Float(VI v) { return hn::ConvertTo(DF(), v); }

// The whole quotient of non-negative integers below 2^24, as the kernels' integer division.
VI Quotient(VI numerator, VI divisor) { return hn::ConvertTo(DI(), hn::Div(Float(numerator), Float(divisor))); }

// The blend function of a separable mode on 8-bit channels (full scale 255), as a float.
template <int Mode>
VF Blend(VI s, VI b) {
  const DI di;
  const auto f = hn::Set(di, 255);
  const auto zero = hn::Zero(di);
  const auto h = hn::Set(di, 128);
  const auto d = hn::Set(di, 256);
  const auto clamp = [&](VI v) { return hn::Min(hn::Max(v, zero), f); };
  const auto fs = hn::Sub(f, s), fb = hn::Sub(f, b);
  if constexpr (Mode == 12) return Float(hn::Min(s, b));
  if constexpr (Mode == 13) return hn::Mul(hn::Mul(Float(s), Float(b)), hn::Set(DF(), 1.0f / 255.0f));
  if constexpr (Mode == 14) return Float(hn::Max(zero, hn::Sub(f, Quotient(hn::Mul(fb, d), hn::Add(s, hn::Set(di, 1))))));
  if constexpr (Mode == 15) return Float(hn::Max(zero, hn::Sub(hn::Add(s, b), f)));
  if constexpr (Mode == 16) return Float(hn::Max(s, b));
  if constexpr (Mode == 17) return Float(hn::Sub(f, hn::ShiftRight<8>(hn::Mul(fs, fb))));
  if constexpr (Mode == 18) {
    const auto divisor = hn::IfThenElse(hn::Eq(s, f), hn::Set(di, 1), fs);
    return Float(hn::Min(f, Quotient(hn::Mul(b, f), divisor)));
  }
  if constexpr (Mode == 19) return Float(hn::Min(f, hn::Add(s, b)));
  if constexpr (Mode == 20 || Mode == 22) {
    const auto low = hn::ShiftRight<7>(hn::Mul(b, s));
    const auto high = hn::Sub(f, hn::ShiftRight<7>(hn::Mul(fb, fs)));
    return Float(hn::IfThenElse(hn::Lt(Mode == 20 ? b : s, h), low, high));
  }
  if constexpr (Mode == 21) {
    const auto m = hn::ShiftRight<8>(hn::Mul(s, b));
    const auto t = hn::Sub(f, hn::ShiftRight<8>(hn::Mul(fs, fb)));
    // (t - m) b / 256 truncated toward zero, as the integer division of a signed value.
    const auto product = hn::Mul(hn::Sub(t, m), b);
    const auto negative = hn::Lt(product, zero);
    const auto magnitude = hn::ShiftRight<8>(hn::Abs(product));
    return Float(hn::Add(m, hn::IfThenElse(negative, hn::Neg(magnitude), magnitude)));
  }
  if constexpr (Mode == 23) {
    const auto two_s = hn::Add(s, s);
    const auto upper = Quotient(hn::Mul(b, f), hn::Max(hn::Sub(hn::Add(f, f), two_s), hn::Set(di, 1)));
    const auto lower = hn::Sub(f, Quotient(hn::Mul(fb, f), hn::Max(two_s, hn::Set(di, 1))));
    auto v = hn::IfThenElse(hn::Gt(s, h), upper, lower);
    v = hn::IfThenElse(hn::Eq(s, zero), zero, v);
    v = hn::IfThenElse(hn::Eq(s, f), f, v);
    return Float(clamp(v));
  }
  if constexpr (Mode == 24 || Mode == 25) {
    const auto two_s = hn::Add(s, s);
    const auto low = Mode == 24 ? hn::Sub(hn::Add(b, two_s), f) : hn::Min(b, two_s);
    const auto high = Mode == 24 ? hn::Sub(hn::Add(b, two_s), d) : hn::Max(b, hn::Sub(two_s, d));
    return Float(clamp(hn::IfThenElse(hn::Gt(s, h), high, low)));
  }
  if constexpr (Mode == 26) return Float(hn::Abs(hn::Sub(s, b)));
  if constexpr (Mode == 27) return Float(hn::Sub(hn::Add(s, b), hn::ShiftRight<7>(hn::Mul(s, b))));
  if constexpr (Mode == 28) return Float(hn::Sub(f, hn::Abs(hn::Sub(fs, b))));
}

// The bytes of values in [0, 256), truncated toward zero as the kernels' conversions do.
Bytes Truncated(VF value) { return hn::U8FromU32(hn::BitCast(DU(), hn::ConvertTo(DI(), value))); }

// The weights of the kernels' frame without backdrop alpha (over and atop alike): the source
// weight and the backdrop weight (1 - it) x 1. Their sum is exactly 1 in single precision for
// each of the 256 alphas, so the kernels' division by it changes nothing and is left out.
VF SourceWeights(const uint8_t* source_alpha) {
  const D8 d8;
  return hn::Mul(Float(hn::PromoteTo(DI(), hn::LoadU(d8, source_alpha))), hn::Set(DF(), 1.0f / 255.0f));
}

// Lane k of part `part` of a run of three vectors of channel bytes belongs to pixel
// (part x lanes + k) / 3 of the run.
LaneIndices PixelOfByte(int part) {
  const DU du;
  const auto byte = hn::Iota(du, static_cast<uint32_t>(part) * static_cast<uint32_t>(hn::Lanes(du)));
  // x / 3 as x times 43691 / 2^17, exact for every x below 2^16.
  const auto pixel = hn::ShiftRight<17>(hn::Mul(byte, hn::Set(du, 43691u)));
  return hn::IndicesFromVec(DF(), hn::BitCast(DI(), pixel));
}

// Normal blending under the over weighting: every channel byte alike, so the bytes stay in
// their order and each takes its pixel's weights; the sum is truncated as the kernel does.
void OverRow(const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop, uint8_t* destination,
             int width) {
  const LaneIndices parts[3] = {PixelOfByte(0), PixelOfByte(1), PixelOfByte(2)};
  const DI di;
  const D8 d8;
  const int lanes = static_cast<int>(hn::Lanes(di));
  const auto one = hn::Set(DF(), 1.0f);
  int x = 0;
  for (; x + lanes <= width; x += lanes) {
    const auto weights = SourceWeights(source_alpha + x);
    for (int part = 0; part < 3; ++part) {
      const auto ws = hn::TableLookupLanes(weights, parts[part]);
      const auto wb = hn::Sub(one, ws);
      const int at = 3 * x + part * lanes;
      const auto s = Float(hn::PromoteTo(di, hn::LoadU(d8, source + at)));
      const auto b = Float(hn::PromoteTo(di, hn::LoadU(d8, backdrop + at)));
      hn::StoreU(Truncated(hn::Add(hn::Mul(s, ws), hn::Mul(b, wb))), d8, destination + at);
    }
  }
  KimBlendRow8Scalar(0, source, source_alpha, backdrop, destination, x, width);
}

// As many pixels a step as the vector holds floats; bytes are deinterleaved into three
// channel vectors and interleaved again on the way out.
template <int Mode>
void RowOf(const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop, uint8_t* destination,
           int width) {
  const DF df;
  const DI di;
  const D8 d8;
  const int lanes = static_cast<int>(hn::Lanes(df));
  const auto one = hn::Set(df, 1.0f);
  const auto half = hn::Set(df, 0.5f);
  const auto widen = [&](Bytes v) { return hn::PromoteTo(di, v); };
  int x = 0;
  for (; x + lanes <= width; x += lanes) {
    const auto ws = SourceWeights(source_alpha + x);
    const auto wb = hn::Sub(one, ws);
    Bytes s0, s1, s2, b0, b1, b2;
    hn::LoadInterleaved3(d8, source + 3 * x, s0, s1, s2);
    hn::LoadInterleaved3(d8, backdrop + 3 * x, b0, b1, b2);
    const auto channel = [&](Bytes s, Bytes b) {
      const VI backdrop_value = widen(b);
      const auto blended = Blend<Mode>(widen(s), backdrop_value);
      const auto value = hn::Add(hn::Mul(blended, ws), hn::Mul(Float(backdrop_value), wb));
      return Truncated(hn::Add(value, half));  // one half, then truncation
    };
    hn::StoreInterleaved3(channel(s0, b0), channel(s1, b1), channel(s2, b2), d8, destination + 3 * x);
  }
  KimBlendRow8Scalar(Mode, source, source_alpha, backdrop, destination, x, width);
}

void BlendRow8Target(int mode, const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
                     uint8_t* destination, int width) {
  using Row = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, int);
  static constexpr Row kRows[] = {RowOf<12>, RowOf<13>, RowOf<14>, RowOf<15>, RowOf<16>, RowOf<17>,
                                  RowOf<18>, RowOf<19>, RowOf<20>, RowOf<21>, RowOf<22>, RowOf<23>,
                                  RowOf<24>, RowOf<25>, RowOf<26>, RowOf<27>, RowOf<28>};
  const Row row = mode == 0 ? OverRow : kRows[mode - kKimFirstBlendMode];
  row(source, source_alpha, backdrop, destination, width);
}

}  // namespace HWY_NAMESPACE
}  // namespace kba_blend_rows
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kba_blend_rows {

HWY_EXPORT(BlendRow8Target);

void BlendRow8(int mode, const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
               uint8_t* destination, int width) {
  HWY_DYNAMIC_DISPATCH(BlendRow8Target)(mode, source, source_alpha, backdrop, destination, width);
}

}  // namespace kba_blend_rows

void KimBlendRow8(int mode, const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
                  uint8_t* destination, int width) {
  kba_blend_rows::BlendRow8(mode, source, source_alpha, backdrop, destination, width);
}
#endif
