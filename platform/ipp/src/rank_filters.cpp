// SPDX-License-Identifier: GPL-3.0-or-later
// Median and minimum filters. The 8-bit median slides a histogram of the window along each
// row (each step removes one column and adds one), so its cost grows with the mask's height,
// not its area; 16-bit medians select from the gathered window. The minimum is separable: a
// pass along the rows, then down the columns. Rows run in parallel.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ipp/ippi_rank_filters.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

// Layout separates the stride between pixels from the number of leading channels filtered. With
// {4, 3} the loops step four samples per pixel but write only three, so the target's fourth sample
// keeps its old value.
struct Layout {
  int channels;
  int processed;
};
constexpr Layout kC1{1, 1}, kC3{3, 3}, kC4{4, 4}, kAC4{4, 3};

template <typename T>
IppStatus Check(const T* source, int source_step, const T* target, int target_step, IppiSize size, IppiSize mask,
                IppiPoint anchor, Layout layout, bool odd) {
  if (!source || !target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  if (mask.width <= 0 || mask.height <= 0) return ippStsMaskSizeErr;
  // Odd sides make the window's area odd, so exactly one element is the middle one.
  if (odd && (mask.width % 2 == 0 || mask.height % 2 == 0)) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask.width || anchor.y >= mask.height) return ippStsAnchorErr;
  // Steps count bytes. The product is widened first because a width of 300,000,000 with four
  // 16-bit channels needs 2,400,000,000 bytes, more than a 32-bit int holds.
  const int64_t row = static_cast<int64_t>(size.width) * layout.channels * static_cast<int64_t>(sizeof(T));
  if (source_step < row || target_step < row) return ippStsStepErr;
  return ippStsNoErr;
}

// Sample (x, y) of channel c, counted from the source's first pixel (may be negative).
template <typename T>
T At(const T* source, int step, int64_t x, int y, int c, int channels) {
  return Row(source, step, y)[x * channels + c];
}

// One row of the 8-bit median by a sliding histogram.
void MedianRow8(const Ipp8u* source, int step, Ipp8u* out, int y, IppiSize size, IppiSize mask, IppiPoint anchor,
                Layout layout) {
  // Zero-based position of the median in sorted order: a 3 x 3 mask gives 9 / 2 = 4, the fifth
  // smallest.
  const int rank = mask.width * mask.height / 2;
  const int top = y - anchor.y;
  for (int c = 0; c < layout.processed; ++c) {
    // Counting starts afresh for each row and channel, so no state passes between rows and they
    // can run in any order.
    std::array<int, 256> histogram{};
    for (int j = 0; j < mask.height; ++j) {
      for (int i = 0; i < mask.width; ++i) ++histogram[At(source, step, i - anchor.x, top + j, c, layout.channels)];
    }
    // Invariant: `below` counts window samples strictly less than `median`. Zero for both is true
    // of any window, and both carry over from one x to the next, so the search resumes from the
    // previous answer.
    int median = 0, below = 0;
    for (int x = 0; x < size.width; ++x) {
      if (x > 0) {
        // With anchor.x 1 and width 3, moving to x = 1 drops column -1 and takes in column 2,
        // turning -1..1 into 0..2.
        const int64_t gone = x - 1 - anchor.x, come = x - 1 - anchor.x + mask.width;
        for (int j = 0; j < mask.height; ++j) {
          const int old_value = At(source, step, gone, top + j, c, layout.channels);
          const int new_value = At(source, step, come, top + j, c, layout.channels);
          --histogram[old_value], ++histogram[new_value];
          // Compared with the median of the previous position, which must not move until the whole
          // column is exchanged, or `below` would no longer match it.
          below += (new_value < median) - (old_value < median);
        }
      }
      while (below > rank) below -= histogram[--median];
      while (below + histogram[median] <= rank) below += histogram[median++];
      // Here below <= rank < below + histogram[median]. For a 3 x 1 window of 5, 7, 9 the rank is
      // 1: passing 5 makes `below` 1, and the climb stops at 7 because 1 + 1 exceeds 1.
      out[static_cast<int64_t>(x) * layout.channels + c] = static_cast<Ipp8u>(median);
    }
  }
}

// One row of a 16-bit median by selection from the window.
void MedianRow16(const Ipp16u* source, int step, Ipp16u* out, int y, IppiSize size, IppiSize mask, IppiPoint anchor,
                 Layout layout) {
  // Scratch space belongs to one call, so parallel rows never share it. It is refilled for every
  // sample because the selection reorders it.
  std::vector<Ipp16u> window(static_cast<size_t>(mask.width) * mask.height);
  const auto middle = window.begin() + static_cast<int64_t>(window.size() / 2);
  for (int x = 0; x < size.width; ++x) {
    for (int c = 0; c < layout.processed; ++c) {
      size_t k = 0;
      for (int j = 0; j < mask.height; ++j) {
        for (int i = 0; i < mask.width; ++i) {
          window[k++] = At(source, step, static_cast<int64_t>(x) + i - anchor.x, y + j - anchor.y, c, layout.channels);
        }
      }
      // Only the middle element is guaranteed its sorted place, which is cheaper than a full sort.
      std::nth_element(window.begin(), middle, window.end());
      out[static_cast<int64_t>(x) * layout.channels + c] = *middle;
    }
  }
}

template <typename T>
IppStatus Median(const T* source, int source_step, T* target, int target_step, IppiSize size, IppiSize mask,
                 IppiPoint anchor, Layout layout) {
  const IppStatus status = Check(source, source_step, target, target_step, size, mask, anchor, layout, true);
  if (status != ippStsNoErr) return status;
#pragma omp parallel for schedule(dynamic, 16)
  // Each iteration writes just its own target row. Source and target must not overlap, since other
  // windows still read the unfiltered samples.
  for (int y = 0; y < size.height; ++y) {
    // Chosen at compile time, so the branch whose pointer type does not fit T is never
    // instantiated.
    if constexpr (sizeof(T) == 1) {
      MedianRow8(source, source_step, Row(target, target_step, y), y, size, mask, anchor, layout);
    } else {
      MedianRow16(source, source_step, Row(target, target_step, y), y, size, mask, anchor, layout);
    }
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus Minimum(const T* source, int source_step, T* target, int target_step, IppiSize size, IppiSize mask,
                  IppiPoint anchor, Layout layout) {
  // A minimum needs no middle element, so even mask sides are accepted.
  const IppStatus status = Check(source, source_step, target, target_step, size, mask, anchor, layout, false);
  if (status != ippStsNoErr) return status;
  // Row minima over the mask's width, for every source row the columns reach.
  const int rows = size.height + mask.height - 1;
  const int64_t samples = static_cast<int64_t>(size.width) * layout.channels;
  // Row r holds the minima of source row r - anchor.y. Height 4 with mask height 3 and anchor.y 1
  // gives six rows, for source rows -1 to 4.
  std::vector<T> across(static_cast<size_t>(rows * samples));
#pragma omp parallel for schedule(static)
  for (int r = 0; r < rows; ++r) {
    const int y = r - anchor.y;
    for (int64_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < layout.processed; ++c) {
        // Seeding from the first sample relies on Check having refused a mask width of zero.
        T least = At(source, source_step, x - anchor.x, y, c, layout.channels);
        for (int i = 1; i < mask.width; ++i) {
          least = std::min(least, At(source, source_step, x - anchor.x + i, y, c, layout.channels));
        }
        across[r * samples + x * layout.channels + c] = least;
      }
    }
  }
#pragma omp parallel for schedule(static)
  // The preceding parallel loop ends with a barrier, so the row minima are complete before any
  // column reads them, whichever thread wrote them.
  for (int y = 0; y < size.height; ++y) {
    T* out = Row(target, target_step, y);
    for (int64_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < layout.processed; ++c) {
        const int64_t i = x * layout.channels + c;
        // The anchor is already absorbed in the row numbering: output y covers intermediate rows y
        // to y + mask.height - 1.
        T least = across[y * samples + i];
        for (int j = 1; j < mask.height; ++j) least = std::min(least, across[(y + j) * samples + i]);
        out[i] = least;
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

// Defines a median and a minimum entry point for one sample type and layout. The pointer type
// selects T, and the Layout constant must agree with the pasted name.
#define KELVO_IPP_RANK_FORMS(type, suffix, layout, layout_value)                                               \
  IppStatus ippiFilterMedian_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,       \
                                                 IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {   \
    return Median(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, layout_value);                   \
  }                                                                                                            \
  IppStatus ippiFilterMin_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,          \
                                              IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {      \
    return Minimum(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, layout_value);                  \
  }
KELVO_IPP_RANK_FORMS(Ipp8u, 8u, C1R, kC1)
KELVO_IPP_RANK_FORMS(Ipp8u, 8u, C3R, kC3)
KELVO_IPP_RANK_FORMS(Ipp8u, 8u, C4R, kC4)
KELVO_IPP_RANK_FORMS(Ipp8u, 8u, AC4R, kAC4)
KELVO_IPP_RANK_FORMS(Ipp16u, 16u, C1R, kC1)
KELVO_IPP_RANK_FORMS(Ipp16u, 16u, C3R, kC3)
KELVO_IPP_RANK_FORMS(Ipp16u, 16u, C4R, kC4)
KELVO_IPP_RANK_FORMS(Ipp16u, 16u, AC4R, kAC4)
