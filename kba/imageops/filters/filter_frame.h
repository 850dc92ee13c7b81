// SPDX-License-Identifier: GPL-3.0-or-later
// What the filters that read a source image and write a destination share: the pass over an
// inclusive rectangle (counted from the top) walked from its bottom memory row upwards, the
// progress report of the one-thread and the row-parallel loops, and the guard that keeps every
// exception inside the export.
#pragma once

#include <atomic>
#include <optional>

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// One pass of a filter: the rectangle's bottom-left pixel in both images, its size and each
// image's own steps. Row r of the pass is the rectangle's r-th row counted from its bottom.
struct FilterPass {
  BYTE* source = nullptr;
  BYTE* destination = nullptr;
  int rows = 0;
  int columns = 0;
  int sourceStride = 0;
  int destinationStride = 0;
  int sourcePixelBytes = 0;
  int destinationPixelBytes = 0;
  bool sixteenBit = false;  // the source has exactly 48 bits per pixel

  BYTE* SourceRow(int row) const { return source + static_cast<ptrdiff_t>(row) * sourceStride; }
  BYTE* DestinationRow(int row) const { return destination + static_cast<ptrdiff_t>(row) * destinationStride; }
};

// The pass of the rectangle over two valid images of the same size, with the rectangle clipped
// to them; none for a missing image, images of different sizes or an empty clipped rectangle.
std::optional<FilterPass> MakeFilterPass(HIMAGE source, HIMAGE destination, RECT rectangle);

// Reports (done, total) to the callback, when there is one; false when it answers negative,
// asking the filter to stop.
bool ContinueAfterReport(KimProgressCallback progress, void* user, int done, int total);

// Progress and stop of a row-parallel pass: a shared stop flag and a counter of rows started.
// Before each row a thread asks BeginRow, which reports (counter + offset, rows) when the counter
// stands at a multiple of the interval (64 unless given); a negative answer stops the rows not
// yet begun, while the row that asked still runs.
class ParallelRowProgress {
 public:
  ParallelRowProgress(KimProgressCallback progress, void* user, int rows, int interval = 64, int offset = 0)
      : progress_(progress), user_(user), rows_(rows), interval_(interval), offset_(offset) {}
  // False when the pass has been stopped: the row is skipped.
  bool BeginRow();
  // Whether a report answered negative.
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

 private:
  KimProgressCallback progress_;
  void* user_;
  int rows_;
  int interval_;
  int offset_;
  std::atomic<bool> stopped_{false};
  std::atomic<int> started_{0};
};

// Runs the body of an export that answers nothing: an exception (the allocator's above all)
// ends the call there. Filters allocate what they need before they write, so a filter that
// runs out of memory leaves its destination as it was.
template <typename Body>
void GuardedFilter(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}
