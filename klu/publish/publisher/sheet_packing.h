// SPDX-License-Identifier: GPL-3.0-or-later
// Packing copies of a few photo sizes onto as few sheets as possible: a greedy fill that always
// gives a layout, then a depth-first search over the orientation of each row that keeps the best
// layout found within three seconds. All lengths are integers of one unit (micrometres here).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win/types.h"

// One placed copy: its photo rectangle and the sheet it is on (0 for the first).
struct PhotoPlacement {
  RECT rect;
  int32_t sheet;
};

// A complete layout: the sheets it uses and its copies in placement order.
struct PhotoLayout {
  int32_t sheets = 0;
  std::vector<PhotoPlacement> placements;
};

// The millisecond tick count the search measures its time limit on.
using PackingClock = std::function<DWORD()>;

// The search stops looking for better layouts this long after it started.
inline constexpr DWORD kPackingSearchLimitMs = 3000;

// Places sum(counts) copies of `count` sizes (width, height) with `spacing` around each photo on
// sheets of the printable rectangle `sheet`: one rectangle and one sheet index per copy into the
// caller's arrays, and the sheet count into `sheet_count`, which is also the result. The result
// is 0 (and nothing is returned) when a size fits the sheet in neither orientation or when no
// copy is wanted.
int PackPhotoSizes(int count, const SIZE* sizes, const int32_t* counts, int32_t spacing, const RECT& sheet,
                   RECT* rects, int32_t* sheet_indices, int32_t* sheet_count);
// The same on a clock of the caller's (the tick count of the system above).
int PackPhotoSizes(int count, const SIZE* sizes, const int32_t* counts, int32_t spacing, const RECT& sheet,
                   RECT* rects, int32_t* sheet_indices, int32_t* sheet_count, const PackingClock& clock);

// The greedy fill alone (the layout the search starts from); empty when the packing gives 0.
PhotoLayout GreedyPhotoLayout(int count, const SIZE* sizes, const int32_t* counts, int32_t spacing,
                              const RECT& sheet);

// The largest bottom among the copies on the sheet of the last copy; 0 for no copies. Of two
// layouts the better one uses fewer sheets, or as many and a smaller last-sheet height.
LONG LastSheetHeight(const std::vector<PhotoPlacement>& placements);
