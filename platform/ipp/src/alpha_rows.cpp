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

// (x + divisor / 2) / divisor, rounded down, at most 255, for the sums below 2^26 that the
// rows make: the product by the reciprocal scaled by 2^kShift and rounded up, shifted back,
// is the exact quotient of every such sum (its error stays below one over the divisor).
template <uint32_t kDivisor>
V32 DivideRounded(V32 x) {
  const D32 du;
  const auto sum = hn::Add(x, hn::Set(du, kDivisor / 2));
#if HWY_TARGET == HWY_SCALAR
  const auto quotient = hn::Set(du, hn::GetLane(sum) / kDivisor);
#else
  constexpr int kShift = kDivisor > 255 ? 47 : 39;
  constexpr uint64_t kReciprocal = ((uint64_t{1} << kShift) + kDivisor - 1) / kDivisor;
  static_assert(kReciprocal < (uint64_t{1} << 32));
  const hn::Repartition<uint64_t, D32> d64;
  const auto reciprocal = hn::Set(du, static_cast<uint32_t>(kReciprocal));
  // Even lanes in place, odd lanes moved down to the even places, each product 64 bits wide.
  const auto even = hn::ShiftRight<kShift>(hn::MulEven(sum, reciprocal));
  const auto odd = hn::ShiftRight<kShift>(hn::MulEven(hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(d64, sum))), reciprocal));
  const auto quotient = hn::BitCast(du, hn::Or(even, hn::ShiftLeft<32>(odd)));
#endif
  return hn::Min(quotient, hn::Set(du, 255));
}

// The pixels before the first whose destination starts a whole vector, at most `width`: a
// vector store that straddles two cache lines costs two. None when the destination's pixels
// are not on 4-byte boundaries, where no pixel starts a vector.
int AlignedStart(const uint8_t* d, int width) {
  const size_t vector_bytes = hn::Lanes(D32()) * 4;
  const auto address = reinterpret_cast<uintptr_t>(d);
  if (address % 4 != 0) return 0;
  const auto head = static_cast<int>((vector_bytes - address % vector_bytes) % vector_bytes / 4);
  return head < width ? head : width;
}

// Premultiplied over: every byte of a pixel, alpha included, is A + round((255 - a) B / 255),
// at most 255 (the sum's divisor 255 divides the 255 A term exactly). The product rounds as
// (t * 257) >> 16 with t = (255 - a) B + 128, which is the nearest integer for every product
// of two bytes, so 16-bit lanes give the scalar bytes.
void OverPremultipliedRow(const uint8_t* a, const uint8_t* b, uint8_t* d, int width) {
#if HWY_TARGET == HWY_SCALAR
  // One lane holds one pixel, which cannot be split into 16-bit lanes.
  AlphaCompRow8Scalar(a, b, d, 0, width, ippAlphaOverPremul);
#else
  const D32 du;
  const hn::Repartition<uint16_t, D32> d16;
  const hn::Repartition<uint8_t, D32> d8;
  const int lanes = static_cast<int>(hn::Lanes(du));
  const auto low_bytes = hn::Set(d16, 0x00FF);
  const auto half = hn::Set(d16, 128);
  const auto scale = hn::Set(d16, 257);
  using V16 = hn::Vec<decltype(d16)>;
  const auto times_rest = [&](V16 samples, V16 rest) {
    return hn::MulHigh(hn::Add(hn::Mul(samples, rest), half), scale);
  };
  int x = AlignedStart(d, width);
  AlphaCompRow8Scalar(a, b, d, 0, x, ippAlphaOverPremul);
  for (; x + lanes <= width; x += lanes) {
    const auto pa = hn::LoadU(du, reinterpret_cast<const uint32_t*>(a + 4 * x));
    const auto pb = hn::BitCast(d16, hn::LoadU(du, reinterpret_cast<const uint32_t*>(b + 4 * x)));
    const auto rest32 = hn::Xor(hn::ShiftRight<24>(pa), hn::Set(du, 255));
    const auto rest = hn::BitCast(d16, hn::Or(rest32, hn::ShiftLeft<16>(rest32)));
    const auto even = times_rest(hn::And(pb, low_bytes), rest);
    const auto odd = times_rest(hn::ShiftRight<8>(pb), rest);
    const auto scaled = hn::BitCast(d8, hn::Or(even, hn::ShiftLeft<8>(odd)));
    hn::StoreU(hn::BitCast(du, hn::SaturatedAdd(hn::BitCast(d8, pa), scaled)), du, reinterpret_cast<uint32_t*>(d + 4 * x));
  }
  AlphaCompRow8Scalar(a, b, d, x, width, ippAlphaOverPremul);
#endif
}

template <int Type>
void RowOf(const uint8_t* a, const uint8_t* b, uint8_t* d, int width) {
  constexpr int kOp = Type % 6;
  constexpr bool kPremultiplied = Type >= ippAlphaOverPremul;
  constexpr uint32_t kDivisor = kPremultiplied ? 255 : 255 * 255;
  const D32 du;
  const int lanes = static_cast<int>(hn::Lanes(du));
  const auto full = hn::Set(du, 255);
  int x = AlignedStart(d, width);
  AlphaCompRow8Scalar(a, b, d, 0, x, Type);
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
      return DivideRounded<kDivisor>(hn::Add(hn::Mul(wa, hn::And(sample_a, full)), hn::Mul(wb, hn::And(sample_b, full))));
    };
    const auto alpha = DivideRounded<255>(hn::Add(hn::Mul(fa, alpha_a), hn::Mul(fb, alpha_b)));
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
    case 6: return OverPremultipliedRow(a, b, d, width);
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
