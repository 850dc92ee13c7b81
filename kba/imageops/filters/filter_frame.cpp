// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/filter_frame.h"

#include <algorithm>

// Turns a rectangle given in picture rows into a pass over memory rows, and supplies the progress
// calls for walking it. Both images must have the same size, but may differ in pixel size and
// stride. Because the rectangle is inclusive, its right and bottom edges are clipped to the last
// column and row. Rows are stored bottom first, so the pass starts at the stored row of the bottom
// edge.
std::optional<FilterPass> MakeFilterPass(HIMAGE source, HIMAGE destination, RECT rectangle) {
  const int sourceBits = KIMbpp(source);
  const int destinationBits = KIMbpp(destination);
  if (sourceBits == 0 || destinationBits == 0) return std::nullopt;
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  if (KIMWidth(destination) != width || KIMHeight(destination) != height) return std::nullopt;
  const int left = std::max(rectangle.left, 0);
  const int top = std::max(rectangle.top, 0);
  const int right = std::min(rectangle.right, width - 1);
  const int bottom = std::min(rectangle.bottom, height - 1);
  if (left > right || top > bottom) return std::nullopt;
  BYTE* sourceBitsPointer = KIMGetBits(source);
  BYTE* destinationBitsPointer = KIMGetBits(destination);
  if (!sourceBitsPointer || !destinationBitsPointer) return std::nullopt;

  FilterPass pass;
  pass.rows = bottom - top + 1;
  pass.columns = right - left + 1;
  pass.sourceStride = KIMGetScanBytes(source);
  pass.destinationStride = KIMGetScanBytes(destination);
  pass.sourcePixelBytes = sourceBits / 8;
  pass.destinationPixelBytes = destinationBits / 8;
  pass.sixteenBit = sourceBits == 48;
  // In a picture 100 rows high, a bottom edge of 79 gives stored row 20, and 99 gives row 0.
  const ptrdiff_t firstRow = height - 1 - bottom;
  pass.source = sourceBitsPointer + firstRow * pass.sourceStride + static_cast<ptrdiff_t>(left) * pass.sourcePixelBytes;
  pass.destination = destinationBitsPointer + firstRow * pass.destinationStride +
                     static_cast<ptrdiff_t>(left) * pass.destinationPixelBytes;
  return pass;
}

bool ContinueAfterReport(KimProgressCallback progress, void* user, int done, int total) {
  return !progress || progress(done, total, user) >= 0;
}

bool ParallelRowProgress::BeginRow() {
  if (stopped_.load(std::memory_order_relaxed)) return false;
  // Each row takes its number in one step, so every multiple of the interval is reported
  // once even when threads begin rows at the same time.
  const int started = started_.fetch_add(1, std::memory_order_relaxed);
  // The number is taken before counting, so with an interval of 64 the reports fall on rows 0, 64,
  // 128 and so on.
  if (progress_ && started % interval_ == 0 && progress_(started + offset_, rows_, user_) < 0) {
    stopped_.store(true, std::memory_order_relaxed);
  }
  return true;
}
