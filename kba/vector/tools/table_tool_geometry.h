// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool's arithmetic along the rows or the columns of a table block: where each
// row's (column's) span starts and ends as a fraction of the whole edge, from the relative
// sizes, and the points between two points at a fraction.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/table_data.h"
#include "platform/win/types.h"

struct TableBandAxis {
  uint32_t count = 0;
  std::vector<double> ends;  // the running sums of size(k) / count
  double End(uint32_t index) const { return index < ends.size() ? ends[index] : 1.0; }
  double Start(uint32_t index) const { return index == 0 ? 0.0 : End(index - 1); }
};

TableBandAxis TableRowAxis(const tagTABLEDATA_RT* block);
TableBandAxis TableColumnAxis(const tagTABLEDATA_RT* block);
// A + trunc((B - A) f + 0.5) per coordinate.
POINT TableLerp(POINT a, POINT b, double fraction);
// The length of B - A.
double TableDistance(POINT a, POINT b);
