// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the dispatching entry point.
// A pixel's four bytes sit in one 32-bit lane. The weighted sums are exact integers below
// 2^26 and their quotients are found exactly, so every target gives the scalar bytes.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/ipp/src/alpha_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/ipp/ippi_alpha.h"
#include "platform/ipp/src/alpha_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kp::ipp {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

// (x + divisor / 2) / divisor, rounded down, at most 255: the quotient by the reciprocal, off
// by at most one, then set right by the remainder.
V32 DivideRounded(V32 x, uint32_t divisor) {
  const hn::RebindToSigned<D32> di;
  const hn::Rebind<float, D32> df;
  const auto sum = hn::BitCast(di, hn::Add(x, hn::Set(D32(), divisor / 2)));
  const auto d = hn::Set(di, static_cast<int32_t>(divisor));
  auto q = hn::ConvertTo(di, hn::Mul(hn::ConvertTo(df, sum), hn::Set(df, 1.0f / static_cast<float>(divisor))));
  const auto r = hn::Sub(sum, hn::Mul(q, d));
  q = hn::IfThenElse(hn::Lt(r, hn::Zero(di)), hn::Sub(q, hn::Set(di, 1)), q);
  q = hn::IfThenElse(hn::Lt(r, d), q, hn::Add(q, hn::Set(di, 1)));
  return hn::BitCast(D32(), hn::Min(q, hn::Set(di, 255)));
}

template <int Type>
void RowOf(const uint8_t* a, const uint8_t* b, uint8_t* d, int width) {
  constexpr int kOp = Type % 6;
  constexpr bool kPremultiplied = Type >= ippAlphaOverPremul;
  constexpr uint32_t kDivisor = kPremultiplied ? 255 : 255 * 255;
  const D32 du;
  const int lanes = static_cast<int>(hn::Lanes(du));
  const auto full = hn::Set(du, 255);
  int x = 0;
  for (; x + lanes <= width; x += lanes) {
    const auto pa = hn::LoadU(du, reinterpret_cast<const uint32_t*>(a + 4 * x));
    const auto pb = hn::LoadU(du, reinterpret_cast<const uint32_t*>(b + 4 * x));
    const auto alpha_a = hn::ShiftRight<24>(pa);
    const auto alpha_b = hn::ShiftRight<24>(pb);
    // The Porter-Duff factors of A and B in full-scale units, then the samples' weights.
    const auto fa = kOp == ippAlphaIn || kOp == ippAlphaATop    ? alpha_b
                    : kOp == ippAlphaOut || kOp == ippAlphaXor ? hn::Sub(full, alpha_b)
                                                               : full;
    const auto fb = kOp == ippAlphaIn || kOp == ippAlphaOut ? hn::Zero(du)
                    : kOp == ippAlphaPlus                  ? full
                                                           : hn::Sub(full, alpha_a);
    const auto wa = kPremultiplied ? fa : hn::Mul(fa, alpha_a);
    const auto wb = kPremultiplied ? fb : hn::Mul(fb, alpha_b);
    const auto blend = [&](V32 sample_a, V32 sample_b) {
      return DivideRounded(hn::Add(hn::Mul(wa, hn::And(sample_a, full)), hn::Mul(wb, hn::And(sample_b, full))), kDivisor);
    };
    const auto alpha = DivideRounded(hn::Add(hn::Mul(fa, alpha_a), hn::Mul(fb, alpha_b)), 255);
    const auto c2 = blend(hn::ShiftRight<16>(pa), hn::ShiftRight<16>(pb));
    const auto c1 = blend(hn::ShiftRight<8>(pa), hn::ShiftRight<8>(pb));
    const auto c0 = blend(pa, pb);
    const auto out = hn::Or(hn::Or(hn::ShiftLeft<24>(alpha), hn::ShiftLeft<16>(c2)), hn::Or(hn::ShiftLeft<8>(c1), c0));
    hn::StoreU(out, du, reinterpret_cast<uint32_t*>(d + 4 * x));
  }
  AlphaCompRow8Scalar(a, b, d, x, width, Type);
}

void AlphaCompRow8Target(const uint8_t* a, const uint8_t* b, uint8_t* d, int width, int type) {
  switch (type) {
    case 0: return RowOf<0>(a, b, d, width);
    case 1: return RowOf<1>(a, b, d, width);
    case 2: return RowOf<2>(a, b, d, width);
    case 3: return RowOf<3>(a, b, d, width);
    case 4: return RowOf<4>(a, b, d, width);
    case 5: return RowOf<5>(a, b, d, width);
    case 6: return RowOf<6>(a, b, d, width);
    case 7: return RowOf<7>(a, b, d, width);
    case 8: return RowOf<8>(a, b, d, width);
    case 9: return RowOf<9>(a, b, d, width);
    case 10: return RowOf<10>(a, b, d, width);
    default: return RowOf<11>(a, b, d, width);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace kp::ipp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kp::ipp {

HWY_EXPORT(AlphaCompRow8Target);

void AlphaCompRow8(const uint8_t* a, const uint8_t* b, uint8_t* d, int width, int type) {
  HWY_DYNAMIC_DISPATCH(AlphaCompRow8Target)(a, b, d, width, type);
}

}  // namespace kp::ipp
#endif
