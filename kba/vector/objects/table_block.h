// SPDX-License-Identifier: GPL-3.0-or-later
// The table block inside the engine: its cells and entries found from its counts (never from
// its stored addresses), the walk over its style indices and its copy into an object's block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/table_data.h"

// The table record's type word: type 59 with the flag that its block carries style indices.
constexpr uint32_t kTableRecordType = 0x8000003B;
// The block's place in the record, behind the nominal size and the frame.
constexpr uint32_t kTableBlockAt = 76;

// The cells begin behind the 36-byte head, the entries behind the cells.
tagTABLECELL_RT* TableCells(const tagTABLEDATA_RT* block);
tagTABLEROWCOL_RT* TableEntries(const tagTABLEDATA_RT* block);
inline tagTABLECELL_RT& TableCell(const tagTABLEDATA_RT* block, uint32_t row, uint32_t col) {
  return TableCells(block)[uint64_t{row} * block->cols + col];
}
inline tagTABLEROWCOL_RT& TableRow(const tagTABLEDATA_RT* block, uint32_t row) { return TableEntries(block)[row]; }
inline tagTABLEROWCOL_RT& TableColumn(const tagTABLEDATA_RT* block, uint32_t col) {
  return TableEntries(block)[uint64_t{block->rows} + col];
}

// Calls visit(uint32_t& index) for every style index of the block in the order of
// tableAddRefStyles: the pens of the entries, then the four indices of every cell.
template <typename Visit>
void VisitTableStyles(const tagTABLEDATA_RT* block, Visit visit) {
  const uint64_t entries = uint64_t{block->rows} + block->cols;
  for (uint64_t i = 0; i < entries; ++i) visit(TableEntries(block)[i].pen);
  const uint64_t cells = uint64_t{block->rows} * block->cols;
  for (uint64_t i = 0; i < cells; ++i) {
    tagTABLECELL_RT& cell = TableCells(block)[i];
    for (uint32_t* index : {&cell.fill, &cell.text, &cell.right, &cell.bottom}) visit(*index);
  }
}

// Whether the `size` bytes at `bytes` hold one block, as tableDataCheck finds it, without
// writing anything.
bool TableBlockSound(const void* bytes, uint64_t size);

// A block equal to `source`, whose size word it trusts (a block of this process or one that
// passed tableDataCheck): `target` itself when it has the same size, else a new block, the old
// target freed; null (the target freed) when memory runs out. A null source gives the target.
tagTABLEDATA_RT* tableAssign(tagTABLEDATA_RT* target, const tagTABLEDATA_RT* source);
