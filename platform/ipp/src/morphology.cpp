// SPDX-License-Identifier: GPL-3.0-or-later
// Dilation and erosion by any structuring element. Each row of the element is cut into runs of
// entries that take part; a run of length L over a source row is the running extreme of L
// samples, found for the whole row in three passes (block prefixes and suffixes), so the cost
// per pixel grows with the element's rows and runs, not with its area.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ipp/ippi_morphology.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

struct Run {
  int row;     // element row i
  int column;  // first element column j of the run
  int length;
};

std::vector<Run> RunsOf(const Ipp8u* mask, IppiSize size) {
  std::vector<Run> runs;
  for (int i = 0; i < size.height; ++i) {
    const Ipp8u* row = mask + static_cast<int64_t>(i) * size.width;
    for (int j = 0; j < size.width;) {
      if (!row[j]) {
        ++j;
        continue;
      }
      int end = j;
      while (end < size.width && row[end]) ++end;
      runs.push_back({i, j, end - j});
      j = end;
    }
  }
  return runs;
}

// out[k] = the extreme of in[k .. k + length - 1] for k in 0 .. count - 1; `in` holds
// count + length - 1 samples, `prefix` and `suffix` as many.
template <typename Pick>
void RunningExtreme(const Ipp8u* in, int count, int length, Ipp8u* prefix, Ipp8u* suffix, Ipp8u* out, Pick pick) {
  const int total = count + length - 1;
  for (int start = 0; start < total; start += length) {
    const int end = std::min(start + length, total);
    prefix[start] = in[start];
    for (int k = start + 1; k < end; ++k) prefix[k] = pick(prefix[k - 1], in[k]);
    suffix[end - 1] = in[end - 1];
    for (int k = end - 2; k >= start; --k) suffix[k] = pick(suffix[k + 1], in[k]);
  }
  for (int k = 0; k < count; ++k) out[k] = pick(suffix[k], prefix[k + length - 1]);
}

struct Job {
  std::vector<Run> runs;
  IppiPoint anchor;
  int left;   // columns the element reaches left of a pixel
  int right;  // and right of it
};

template <typename Pick>
void MorphRow(const Ipp8u* source, int source_step, Ipp8u* out, int y, int width, const Job& job, Pick pick,
              Ipp8u identity, std::vector<Ipp8u>& scratch) {
  const int span = width + job.left + job.right;
  Ipp8u* prefix = scratch.data();
  Ipp8u* suffix = prefix + span;
  Ipp8u* extreme = suffix + span;
  std::fill(out, out + width, identity);
  for (const Run& run : job.runs) {
    // Destination x reads source columns x + run.column - anchor.x .. + length - 1.
    const Ipp8u* in = Row(source, source_step, y + run.row - job.anchor.y) + (run.column - job.anchor.x);
    RunningExtreme(in, width, run.length, prefix, suffix, extreme, pick);
    for (int x = 0; x < width; ++x) out[x] = pick(out[x], extreme[x]);
  }
}

template <typename Pick>
IppStatus Morph(const Ipp8u* source, int source_step, Ipp8u* target, int target_step, IppiSize size,
                const Ipp8u* mask, IppiSize mask_size, IppiPoint anchor, Pick pick, Ipp8u identity) {
  if (!source || !target || !mask) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  if (mask_size.width <= 0 || mask_size.height <= 0) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask_size.width || anchor.y >= mask_size.height) {
    return ippStsAnchorErr;
  }
  if (source_step < size.width || target_step < size.width) return ippStsStepErr;
  Job job{RunsOf(mask, mask_size), anchor, anchor.x, mask_size.width - 1 - anchor.x};
  if (job.runs.empty()) return ippStsMaskSizeErr;
  const size_t scratch_size = 3 * static_cast<size_t>(size.width + job.left + job.right);
  bool failed = false;
#pragma omp parallel if (static_cast<int64_t>(size.width) * size.height * static_cast<int64_t>(job.runs.size()) >= \
                             (int64_t{1} << 18))
  {
    std::vector<Ipp8u> scratch;
    try {
      scratch.resize(scratch_size);
    } catch (const std::bad_alloc&) {
#pragma omp atomic write
      failed = true;
    }
#pragma omp for schedule(static)
    for (int y = 0; y < size.height; ++y) {
      if (!scratch.empty()) {
        MorphRow(source, source_step, Row(target, target_step, y), y, size.width, job, pick, identity, scratch);
      }
    }
  }
  return failed ? ippStsMemAllocErr : ippStsNoErr;
}

// The in-place forms work from a copy of the region with the border the element reaches.
template <typename Pick>
IppStatus MorphInPlace(Ipp8u* region, int step, IppiSize size, const Ipp8u* mask, IppiSize mask_size,
                       IppiPoint anchor, Pick pick, Ipp8u identity) {
  if (!region || !mask) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  if (mask_size.width <= 0 || mask_size.height <= 0) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask_size.width || anchor.y >= mask_size.height) {
    return ippStsAnchorErr;
  }
  if (step < size.width) return ippStsStepErr;
  const int left = anchor.x, top = anchor.y;
  const int width = size.width + mask_size.width - 1, height = size.height + mask_size.height - 1;
  std::vector<Ipp8u> copy;
  try {
    copy.resize(static_cast<size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return ippStsMemAllocErr;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(copy.data() + static_cast<size_t>(y) * width, Row(region, step, y - top) - left, width);
  }
  const Ipp8u* origin = copy.data() + static_cast<size_t>(top) * width + left;
  return Morph(origin, width, region, step, size, mask, mask_size, anchor, pick, identity);
}

const auto kLarger = [](Ipp8u a, Ipp8u b) { return std::max(a, b); };
const auto kSmaller = [](Ipp8u a, Ipp8u b) { return std::min(a, b); };

}  // namespace

IppStatus ippiDilate_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                            const Ipp8u* pMask, IppiSize maskSize, IppiPoint anchor) {
  return Morph(pSrc, srcStep, pDst, dstStep, dstRoiSize, pMask, maskSize, anchor, kLarger, Ipp8u{0});
}

IppStatus ippiErode_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                           const Ipp8u* pMask, IppiSize maskSize, IppiPoint anchor) {
  return Morph(pSrc, srcStep, pDst, dstStep, dstRoiSize, pMask, maskSize, anchor, kSmaller, Ipp8u{255});
}

IppStatus ippiDilate_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const Ipp8u* pMask,
                             IppiSize maskSize, IppiPoint anchor) {
  return MorphInPlace(pSrcDst, srcDstStep, roiSize, pMask, maskSize, anchor, kLarger, Ipp8u{0});
}

IppStatus ippiErode_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const Ipp8u* pMask,
                            IppiSize maskSize, IppiPoint anchor) {
  return MorphInPlace(pSrcDst, srcDstStep, roiSize, pMask, maskSize, anchor, kSmaller, Ipp8u{255});
}
