// SPDX-License-Identifier: GPL-3.0-or-later
// Table data blocks: the whole content of a table object in one block of cells (fill, text and
// the right and bottom border of each) and of row and column entries (the outer border segment
// each owns and its relative size). The block's address fields are part of its format only:
// every address is computed from the block's own counts, so a copied or moved block needs no
// re-basing before it is read, and bytes from outside are accepted only through the checked
// entry. Rows and columns are bounded by kTableMaxCount and every size is computed in 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"

struct IOrvStyleManager;

#pragma pack(push, 1)
struct tagTABLECELL_RT {
  uint32_t flags;   // bits 4-7: the text's vertical placement (0x00 top, 0x10 centred, 0x20 bottom)
  uint32_t fill;    // fill style of the background, -1 none
  uint32_t text;    // text style of the cell's text, -1 none
  uint32_t right;   // pen style of the right border line, -1 none
  uint32_t bottom;  // pen style of the bottom border line, -1 none
};
struct tagTABLEROWCOL_RT {
  uint32_t reserved;
  uint32_t pen;     // a row's segment of the left outer border, a column's of the top one; -1 none
  float weight;     // relative size; the weights of the rows add up to the row count, likewise columns
};
struct tagTABLEDATA_RT {
  uint32_t size;               // rows x cols x 20 + (rows + cols) x 12 + 36
  uint8_t* own;                // the block's address when its address fields were last written
  uint32_t rows;
  uint32_t cols;
  tagTABLECELL_RT* cells;      // block + 36, row by row
  tagTABLEROWCOL_RT* entries;  // behind the cells: the rows' entries, then the columns'
};
#pragma pack(pop)
static_assert(sizeof(tagTABLECELL_RT) == 20 && sizeof(tagTABLEROWCOL_RT) == 12 && sizeof(tagTABLEDATA_RT) == 36);

// The most rows, and the most columns, a table block may have.
constexpr uint32_t kTableMaxCount = 1024;

extern "C" {
// rows x cols x 20 + (rows + cols) x 12 + 36; 0 when a count is above kTableMaxCount.
KBA_API uint32_t tableSizeOfTableData(uint32_t rows, uint32_t cols);
// Writes the size, the counts and the address fields into caller memory of at least that size;
// cells and entries are left as they are. Nothing for null or a count above the bound.
KBA_API void tableAlloc_Init(tagTABLEDATA_RT* block, uint32_t rows, uint32_t cols);
// A new block set up as tableAlloc_Init, its cells and entries not cleared; null for a count of
// 0 or above the bound, or short memory.
KBA_API tagTABLEDATA_RT* tableAlloc(uint32_t rows, uint32_t cols);
KBA_API void tableFree(tagTABLEDATA_RT* block);
// Writes the address fields of a block that was copied or moved from its counts; null: nothing.
KBA_API void tableValidatePtr(tagTABLEDATA_RT* block);
// The one entry for blocks from outside (a record, a file, a plug-in): `size` bytes that claim
// to be a block. They are one when both counts lie in 1..kTableMaxCount and the size word equals
// the size of the counts and is at most `size`; then the address fields are written for the
// block's place and true answered, otherwise nothing changes and false is answered.
KBA_API bool tableDataCheck(tagTABLEDATA_RT* block, size_t size);
// One AddUse (ReleaseUse) for every style index that is not -1: the pens of the row and column
// entries, then the fill, text, right and bottom indices of every cell. Nothing for null.
KBA_API void tableAddRefStyles(IOrvStyleManager* manager, const tagTABLEDATA_RT* block);
KBA_API void tableReleaseStyles(IOrvStyleManager* manager, const tagTABLEDATA_RT* block);
}
