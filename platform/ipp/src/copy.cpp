// SPDX-License-Identifier: GPL-3.0-or-later
// Copies between channel layouts. Each form names its source and destination layout: C1, C3
// and C4 are one, three and four interleaved channels, AC4 four channels of which the fourth
// (alpha) is neither read nor written, and a form ending in CR copies the one channel that
// both pointers address.
#include <cstdint>

#include "platform/ipp/ippi.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

// Copies `channels` samples of every pixel; pixels lie `source_pixel` and `target_pixel`
// samples apart.
template <typename T>
IppStatus CopyChannels(const T* source, int source_step, T* target, int target_step, IppiSize size, int source_pixel,
                       int target_pixel, int channels) {
  if (!source || !target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  // A row reaches from its first sample to the last copied sample of its last pixel.
  const auto reach = [&size, channels](int pixel) {
    return (static_cast<int64_t>(size.width - 1) * pixel + channels) * static_cast<int64_t>(sizeof(T));
  };
  if (source_step < reach(source_pixel) || target_step < reach(target_pixel)) return ippStsStepErr;
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(source, source_step, y);
    T* out = Row(target, target_step, y);
    for (int x = 0; x < size.width; ++x) {
      for (int c = 0; c < channels; ++c) out[x * target_pixel + c] = in[x * source_pixel + c];
    }
  }
  return ippStsNoErr;
}

}  // namespace

// One definition per type and layout pair: (source samples per pixel, destination samples per
// pixel, channels copied).
#define KELVO_IPP_COPY(type, suffix, layout, from, to, channels)                                          \
  IppStatus ippiCopy_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,           \
                                         IppiSize roiSize) {                                              \
    return CopyChannels(pSrc, srcStep, pDst, dstStep, roiSize, from, to, channels);                       \
  }
#define KELVO_IPP_COPIES(type, suffix)               \
  KELVO_IPP_COPY(type, suffix, C1R, 1, 1, 1)         \
  KELVO_IPP_COPY(type, suffix, C3R, 3, 3, 3)         \
  KELVO_IPP_COPY(type, suffix, C4R, 4, 4, 4)         \
  KELVO_IPP_COPY(type, suffix, AC4R, 4, 4, 3)        \
  KELVO_IPP_COPY(type, suffix, C1C3R, 1, 3, 1)       \
  KELVO_IPP_COPY(type, suffix, C1C4R, 1, 4, 1)       \
  KELVO_IPP_COPY(type, suffix, C3C1R, 3, 1, 1)       \
  KELVO_IPP_COPY(type, suffix, C4C1R, 4, 1, 1)       \
  KELVO_IPP_COPY(type, suffix, C3CR, 3, 3, 1)        \
  KELVO_IPP_COPY(type, suffix, C4CR, 4, 4, 1)        \
  KELVO_IPP_COPY(type, suffix, AC4C3R, 4, 3, 3)      \
  KELVO_IPP_COPY(type, suffix, C3AC4R, 3, 4, 3)

KELVO_IPP_COPIES(Ipp8u, 8u)
KELVO_IPP_COPIES(Ipp16s, 16s)
KELVO_IPP_COPIES(Ipp32f, 32f)
