// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange of the first and third byte of three-byte pixels, compiled once per vector
// target; the last pass (HWY_ONCE) adds the dispatching entry point.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kba/formats/codec_pixel_order.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "kba/formats/codec_pixel_order.h"

HWY_BEFORE_NAMESPACE();
namespace kba_pixel_order {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Whole vectors of pixels, then the rest one by one (a last vector over the row's end would
// exchange pixels of an in-place row twice).
void SwapFirstAndThirdTarget(const uint8_t* source, uint8_t* target, int64_t pixels) {
  const hn::ScalableTag<uint8_t> d;
  const auto lanes = static_cast<int64_t>(hn::Lanes(d));
  int64_t x = 0;
  for (; x + lanes <= pixels; x += lanes) {
    hn::Vec<decltype(d)> first, second, third;
    hn::LoadInterleaved3(d, source + 3 * x, first, second, third);
    hn::StoreInterleaved3(third, second, first, d, target + 3 * x);
  }
  KimSwapFirstAndThirdScalar(source + 3 * x, target + 3 * x, pixels - x);
}

}  // namespace HWY_NAMESPACE
}  // namespace kba_pixel_order
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kba_pixel_order {
HWY_EXPORT(SwapFirstAndThirdTarget);
}  // namespace kba_pixel_order

void KimSwapFirstAndThirdScalar(const uint8_t* source, uint8_t* target, int64_t pixels) {
  for (int64_t x = 0; x < pixels; ++x, source += 3, target += 3) {
    const uint8_t first = source[0];
    target[0] = source[2];
    target[1] = source[1];
    target[2] = first;
  }
}

void KimSwapFirstAndThird(const uint8_t* source, uint8_t* target, int64_t pixels) {
  HWY_DYNAMIC_DISPATCH(kba_pixel_order::SwapFirstAndThirdTarget)(source, target, pixels);
}
#endif
