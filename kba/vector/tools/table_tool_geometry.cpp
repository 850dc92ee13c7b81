// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/table_tool_geometry.h"

#include <cmath>

#include "kba/vector/objects/table_block.h"

namespace {

// The weights are relative to an even share, so each adds weight / count: weights 2, 1, 1, 0 end
// at 0.5, 0.75, 1 and 1. A null block gives an empty axis.
TableBandAxis AxisOf(const tagTABLEDATA_RT* block, bool rows) {
  TableBandAxis axis;
  if (!block) return axis;
  axis.count = rows ? block->rows : block->cols;
  double sum = 0;
  for (uint32_t i = 0; i < axis.count; ++i) {
    sum += (rows ? TableRow(block, i) : TableColumn(block, i)).weight / static_cast<double>(axis.count);
    axis.ends.push_back(sum);
  }
  return axis;
}

}  // namespace

TableBandAxis TableRowAxis(const tagTABLEDATA_RT* block) { return AxisOf(block, true); }
TableBandAxis TableColumnAxis(const tagTABLEDATA_RT* block) { return AxisOf(block, false); }

POINT TableLerp(POINT a, POINT b, double fraction) {
  return POINT{a.x + static_cast<int32_t>(std::trunc((b.x - a.x) * fraction + 0.5)),
               a.y + static_cast<int32_t>(std::trunc((b.y - a.y) * fraction + 0.5))};
}

// The coordinates are widened to double before subtracting, so that distant points cannot overflow
// the integer type.
double TableDistance(POINT a, POINT b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }
