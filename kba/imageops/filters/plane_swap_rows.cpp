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

// Pixels `first` to `pixels` one at a time.
template <typename T>
void SwapOuterFrom(const uint8_t* from, uint8_t* to, size_t first, size_t pixels) {
  for (size_t i = first; i < pixels; ++i) {
    T pixel[3];
    std::memcpy(pixel, from + i * 3 * sizeof(T), sizeof pixel);
    const T swapped[3] = {pixel[2], pixel[1], pixel[0]};
    std::memcpy(to + i * 3 * sizeof(T), swapped, sizeof swapped);
  }
}

// Five pixels a step by one byte shuffle of 16 bytes, whose last byte (the next pixel's
// first) keeps its place, so that steps of 15 bytes also work in place. The shuffle stays
// inside 16 bytes on every unit: a pixel order over a whole wider vector needs a byte
// permutation across its blocks, which costs more than it saves.
void SwapOuter8Target(const uint8_t* from, uint8_t* to, size_t pixels) {
  size_t at = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::FixedTag<uint8_t, 16> d;
  alignas(16) static constexpr uint8_t kOrder[16] = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};
  const auto order = hn::Load(d, kOrder);
  for (; at + 16 <= pixels * 3; at += 15) hn::StoreU(hn::TableLookupBytes(hn::LoadU(d, from + at), order), d, to + at);
#endif
  SwapOuterFrom<uint8_t>(from, to, at / 3, pixels);
}

void SwapOuter16Target(const uint8_t* from, uint8_t* to, size_t pixels) {
  const hn::ScalableTag<uint16_t> d;
  const size_t lanes = hn::Lanes(d);
  size_t i = 0;
  for (; i + lanes <= pixels; i += lanes) {
    // The samples go through a copy: the byte rows need not hold them aligned.
    hn::Vec<decltype(d)> first, second, third;
    uint16_t in[3 * hn::MaxLanes(d)];
    std::memcpy(in, from + i * 6, lanes * 6);
    hn::LoadInterleaved3(d, in, first, second, third);
    hn::StoreInterleaved3(third, second, first, d, in);
    std::memcpy(to + i * 6, in, lanes * 6);
  }
  SwapOuterFrom<uint16_t>(from, to, i, pixels);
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
