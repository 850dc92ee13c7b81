// SPDX-License-Identifier: GPL-3.0-or-later
// The bordered working copy that the neighbourhood filters read: the image with bands around
// it as wide as the filter window reaches past each edge, filled by each side's border mode
// (constant, replicate, reflect with the edge repeated, wrap). Sides in memory order: 0 the
// rows before the first row, 1 after the last, 2 left of column 0, 3 right of the last column.
// The bands before and after the rows include their corners and take their own side's mode
// along the row too; the left and right bands cover the image rows.
#pragma once

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/imageops/ipl/ipl_memory.h"
#include "platform/ipp/ippi_filter_pattern.h"

template <typename T>
struct IplBorderedCopy {
  IplBlock block;
  int step = 0;
  // The image's first pixel inside the copy.
  const T* Interior(IppiPoint anchor, int channels) const {
    return reinterpret_cast<const T*>(block.get() + static_cast<int64_t>(anchor.y) * step) + anchor.x * channels;
  }
};

// A copy of the header's whole image (`pixels`, the header's width, height, widthStep and
// border settings, `channels` interleaved samples a pixel) for a mask of `mask` with its
// anchor. False without memory or for sizes beyond int.
template <typename T>
bool MakeBorderedCopy(const IplImage& header, const T* pixels, int channels, IppiSize mask, IppiPoint anchor,
                      IplBorderedCopy<T>& copy);
