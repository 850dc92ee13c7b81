// SPDX-License-Identifier: GPL-3.0-or-later
// The over row of the blend kernels, compiled once per vector target; the last pass (HWY_ONCE)
// adds the dispatching entry point. Every target forms the kernel's single-precision sums in
// the kernel's order and without fused multiply-adds (the file is built with contraction off),
// and divides exactly, so each gives the scalar kernel's bytes.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kba/imageops/kim/blend_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "kba/imageops/kim/blend_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace kba_blend_rows {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// As many pixels a step as the vector holds floats; bytes are deinterleaved into three
// channel vectors and interleaved again on the way out.
void OverRow8Target(const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop, uint8_t* destination,
                    int width) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<uint8_t, decltype(df)> d8;
  using Bytes = hn::Vec<decltype(d8)>;
  const int lanes = static_cast<int>(hn::Lanes(df));
  const auto one = hn::Set(df, 1.0f);
  const auto zero = hn::Zero(df);
  const auto scale = hn::Set(df, 1.0f / 255.0f);
  const auto to_float = [&](Bytes v) { return hn::ConvertTo(df, hn::PromoteTo(di, v)); };
  int x = 0;
  for (; x + lanes <= width; x += lanes) {
    // The kernel's frame: the source weight, the backdrop weight (1 - it) x 1, their sum and
    // its inverse.
    const auto ws = hn::Mul(to_float(hn::LoadU(d8, source_alpha + x)), scale);
    const auto wb = hn::Mul(hn::Sub(one, ws), one);
    const auto sum = hn::Add(ws, wb);
    const auto k = hn::IfThenElse(hn::Eq(sum, zero), one, hn::Div(one, sum));
    Bytes s0, s1, s2, b0, b1, b2;
    hn::LoadInterleaved3(d8, source + 3 * x, s0, s1, s2);
    hn::LoadInterleaved3(d8, backdrop + 3 * x, b0, b1, b2);
    const auto channel = [&](Bytes s, Bytes b) {
      const auto value = hn::Mul(hn::Add(hn::Mul(to_float(s), ws), hn::Mul(to_float(b), wb)), k);
      return hn::DemoteTo(d8, hn::ConvertTo(di, value));  // truncated toward zero
    };
    hn::StoreInterleaved3(channel(s0, b0), channel(s1, b1), channel(s2, b2), d8, destination + 3 * x);
  }
  KimBlendOverRow8Scalar(source, source_alpha, backdrop, destination, x, width);
}

}  // namespace HWY_NAMESPACE
}  // namespace kba_blend_rows
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kba_blend_rows {

HWY_EXPORT(OverRow8Target);

void OverRow8(const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop, uint8_t* destination,
              int width) {
  HWY_DYNAMIC_DISPATCH(OverRow8Target)(source, source_alpha, backdrop, destination, width);
}

}  // namespace kba_blend_rows

void KimBlendOverRow8(const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
                      uint8_t* destination, int width) {
  kba_blend_rows::OverRow8(source, source_alpha, backdrop, destination, width);
}
#endif
