// SPDX-License-Identifier: GPL-3.0-or-later
// The border lines of a table as its drawing and its bounds meet them: which pen index draws the
// line on each side of a cell, and the widths of those pens in a style manager.
#pragma once

#include <cstdint>

#include "kba/styles.h"
#include "kba/table_data.h"

class TableLines {
 public:
  TableLines(const tagTABLEDATA_RT* block, IOrvStyleManager* manager) : block_(block), manager_(manager) {}

  // The vertical line left of cell (row, col): the row's pen for column 0, else the right border
  // of the cell before it.
  uint32_t LeftOf(uint32_t row, uint32_t col) const;
  // The horizontal line above cell (row, col): the column's pen for row 0, else the bottom
  // border of the cell above it.
  uint32_t TopOf(uint32_t row, uint32_t col) const;
  // The pen's width; 0 for -1, a style that is no pen style, one not found or a negative width.
  int32_t Width(uint32_t pen) const;
  int32_t HalfWidth(uint32_t pen) const { return Width(pen) / 2; }
  // Whether the fill is a solid colour (a neighbour with the same fill joins it).
  bool SolidFill(uint32_t fill) const;

 private:
  const tagTABLEDATA_RT* block_;
  IOrvStyleManager* manager_;
};
