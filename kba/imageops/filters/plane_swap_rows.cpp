// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled once per vector target; the last pass (HWY_ONCE) adds the dispatching entry points.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kba/imageops/filters/plane_swap_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstring>

#include "kba/imageops/filters/plane_swap_rows.h"

HWY_BEFORE_NAMESPACE();
namespace kba_plane_swap {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <typename T>
void SwapOuter(const uint8_t* from, uint8_t* to, size_t pixels) {
  const hn::ScalableTag<T> d;
  const size_t lanes = hn::Lanes(d);
  size_t i = 0;
  for (; i + lanes <= pixels; i += lanes) {
    hn::Vec<decltype(d)> first, second, third;
    if constexpr (sizeof(T) == 1) {
      hn::LoadInterleaved3(d, from + i * 3, first, second, third);
      hn::StoreInterleaved3(third, second, first, d, to + i * 3);
    } else {
      // 16-bit samples go through a copy: the byte rows need not hold them aligned.
      T in[3 * hn::MaxLanes(d)];
      std::memcpy(in, from + i * 3 * sizeof(T), lanes * 3 * sizeof(T));
      hn::LoadInterleaved3(d, in, first, second, third);
      hn::StoreInterleaved3(third, second, first, d, in);
      std::memcpy(to + i * 3 * sizeof(T), in, lanes * 3 * sizeof(T));
    }
  }
  for (; i < pixels; ++i) {
    T pixel[3];
    std::memcpy(pixel, from + i * 3 * sizeof(T), sizeof pixel);
    const T swapped[3] = {pixel[2], pixel[1], pixel[0]};
    std::memcpy(to + i * 3 * sizeof(T), swapped, sizeof swapped);
  }
}

void SwapOuter8UnderMaskTarget(const uint8_t* from, uint8_t* to, const uint8_t* mask, size_t pixels) {
  const hn::ScalableTag<uint8_t> d;
  const size_t lanes = hn::Lanes(d);
  size_t i = 0;
  for (; i + lanes <= pixels; i += lanes) {
    const auto selected = hn::Ne(hn::LoadU(d, mask + i), hn::Zero(d));
    if (hn::AllFalse(d, selected)) continue;
    hn::Vec<decltype(d)> first, second, third, kept0, kept1, kept2;
    hn::LoadInterleaved3(d, from + i * 3, first, second, third);
    hn::LoadInterleaved3(d, to + i * 3, kept0, kept1, kept2);
    hn::StoreInterleaved3(hn::IfThenElse(selected, third, kept0), hn::IfThenElse(selected, second, kept1),
                          hn::IfThenElse(selected, first, kept2), d, to + i * 3);
  }
  for (; i < pixels; ++i) {
    if (!mask[i]) continue;
    const uint8_t pixel[3] = {from[i * 3 + 2], from[i * 3 + 1], from[i * 3]};
    std::memcpy(to + i * 3, pixel, sizeof pixel);
  }
}

void TakeSample8Target(const uint8_t* from, uint8_t* to, size_t pixels, int sample) {
  const hn::ScalableTag<uint8_t> d;
  const size_t lanes = hn::Lanes(d);
  size_t i = 0;
  for (; i + lanes <= pixels; i += lanes) {
    hn::Vec<decltype(d)> samples[3];
    hn::LoadInterleaved3(d, from + i * 3, samples[0], samples[1], samples[2]);
    hn::StoreU(samples[sample], d, to + i);
  }
  for (; i < pixels; ++i) to[i] = from[i * 3 + sample];
}

void SwapOuter8Target(const uint8_t* from, uint8_t* to, size_t pixels) { SwapOuter<uint8_t>(from, to, pixels); }
void SwapOuter16Target(const uint8_t* from, uint8_t* to, size_t pixels) { SwapOuter<uint16_t>(from, to, pixels); }

}  // namespace HWY_NAMESPACE
}  // namespace kba_plane_swap
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kba_plane_swap {
HWY_EXPORT(SwapOuter8Target);
HWY_EXPORT(SwapOuter8UnderMaskTarget);
HWY_EXPORT(SwapOuter16Target);
HWY_EXPORT(TakeSample8Target);
}  // namespace kba_plane_swap

void SwapOuterSamples8(const uint8_t* from, uint8_t* to, size_t pixels) {
  HWY_DYNAMIC_DISPATCH(kba_plane_swap::SwapOuter8Target)(from, to, pixels);
}

void SwapOuterSamples8UnderMask(const uint8_t* from, uint8_t* to, const uint8_t* mask, size_t pixels) {
  HWY_DYNAMIC_DISPATCH(kba_plane_swap::SwapOuter8UnderMaskTarget)(from, to, mask, pixels);
}

void SwapOuterSamples16(const uint8_t* from, uint8_t* to, size_t pixels) {
  HWY_DYNAMIC_DISPATCH(kba_plane_swap::SwapOuter16Target)(from, to, pixels);
}

void TakeSample8(const uint8_t* from, uint8_t* to, size_t pixels, int sample) {
  HWY_DYNAMIC_DISPATCH(kba_plane_swap::TakeSample8Target)(from, to, pixels, sample);
}
#endif
