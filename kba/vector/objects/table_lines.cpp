// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/table_lines.h"

#include "kba/vector/objects/style_packs.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/render/style_lookup.h"

namespace {

constexpr int32_t kSolidFill = 1;

}  // namespace

uint32_t TableLines::LeftOf(uint32_t row, uint32_t col) const {
  // The test for column 0 also keeps col - 1 from wrapping round, as the index is unsigned. Cell
  // (4, 2) takes the right border of cell (4, 1).
  return col == 0 ? TableRow(block_, row).pen : TableCell(block_, row, col - 1).right;
}

uint32_t TableLines::TopOf(uint32_t row, uint32_t col) const {
  return row == 0 ? TableColumn(block_, col).pen : TableCell(block_, row - 1, col).bottom;
}

int32_t TableLines::Width(uint32_t pen) const {
  if (!manager_ || pen == kNoStyle) return 0;
  const auto* data = static_cast<const tagORVPENSTYLEDATA*>(StyleDataOfClass(manager_, pen, {&CLSID_ObjPenStyle}));
  return data && data->nWidth > 0 ? data->nWidth : 0;
}

bool TableLines::SolidFill(uint32_t fill) const {
  if (!manager_ || fill == kNoStyle) return false;
  // Styles of both listed classes are read through this one struct, so kind has to lie at the same
  // place in the data of each.
  const auto* data = static_cast<const tagORVFILLSTYLEDATA_RT*>(
      StyleDataOfClass(manager_, fill, {&CLSID_ObjFillStyle, &CLSID_ObjTranspStyle}));
  return data && data->kind == kSolidFill;
}
