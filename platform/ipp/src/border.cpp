// SPDX-License-Identifier: GPL-3.0-or-later
// Border replication around a region, in place.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/ipp/ippi_border.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

template <typename T>
IppStatus Replicate(T* region, int step, IppiSize inner, IppiSize whole, int top, int left, int channels) {
  if (!region) return ippStsNullPtrErr;
  if (inner.width <= 0 || inner.height <= 0 || top < 0 || left < 0 || whole.width < left + inner.width ||
      whole.height < top + inner.height) {
    return ippStsSizeErr;
  }
  if (step < static_cast<int64_t>(whole.width) * channels * static_cast<int64_t>(sizeof(T))) return ippStsStepErr;
  const size_t pixel = static_cast<size_t>(channels) * sizeof(T);
  // The region's rows first, out to the left and right edges of the whole.
  for (int y = 0; y < inner.height; ++y) {
    T* row = Row(region, step, y);
    for (int x = -left; x < whole.width - left; ++x) {
      if (x >= 0 && x < inner.width) continue;
      std::memcpy(row + x * channels, row + std::clamp(x, 0, inner.width - 1) * channels, pixel);
    }
  }
  // Then whole rows above and below.
  const size_t row_bytes = static_cast<size_t>(whole.width) * pixel;
  for (int y = -top; y < whole.height - top; ++y) {
    if (y >= 0 && y < inner.height) continue;
    const T* from = Row(region, step, std::clamp(y, 0, inner.height - 1)) - left * channels;
    std::memcpy(Row(region, step, y) - left * channels, from, row_bytes);
  }
  return ippStsNoErr;
}

}  // namespace

#define KELVO_IPP_REPLICATE(type, suffix, layout, channels)                                                 \
  IppStatus ippiCopyReplicateBorder_##suffix##_##layout(type* pSrc, int srcDstStep, IppiSize srcRoiSize,   \
                                                        IppiSize dstRoiSize, int topBorderHeight,          \
                                                        int leftBorderWidth) {                             \
    return Replicate(pSrc, srcDstStep, srcRoiSize, dstRoiSize, topBorderHeight, leftBorderWidth, channels); \
  }
KELVO_IPP_REPLICATE(Ipp8u, 8u, C1IR, 1)
KELVO_IPP_REPLICATE(Ipp8u, 8u, C3IR, 3)
KELVO_IPP_REPLICATE(Ipp16u, 16u, C1IR, 1)
KELVO_IPP_REPLICATE(Ipp16u, 16u, C3IR, 3)
