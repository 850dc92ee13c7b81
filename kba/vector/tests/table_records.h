// SPDX-License-Identifier: GPL-3.0-or-later
// Table blocks, table records and the fixture of the table's tests: a block of given weights
// with every index -1, the record of a frame around a block with its style pairs, and the
// drawing objects' fixture that makes tables.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "kba/table_data.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tests/shape_object_test.h"
#include "kba/vector/tests/rect_compare.h"
#include "kba/vector/tests/shape_records.h"


namespace kelvo::test {

class TableBlock {
 public:
  TableBlock(const std::vector<float>& rows, const std::vector<float>& cols)
      : block_(tableAlloc(static_cast<uint32_t>(rows.size()), static_cast<uint32_t>(cols.size()))) {
    for (uint32_t r = 0; r < rows.size(); ++r) TableRow(block_, r) = {0, kNoStyle, rows[r]};
    for (uint32_t c = 0; c < cols.size(); ++c) TableColumn(block_, c) = {0, kNoStyle, cols[c]};
    for (uint32_t r = 0; r < rows.size(); ++r)
      for (uint32_t c = 0; c < cols.size(); ++c) TableCell(block_, r, c) = {0, kNoStyle, kNoStyle, kNoStyle, kNoStyle};
  }
  ~TableBlock() { tableFree(block_); }
  TableBlock(const TableBlock&) = delete;
  TableBlock& operator=(const TableBlock&) = delete;
  tagTABLEDATA_RT* get() const { return block_; }
  tagTABLECELL_RT& Cell(uint32_t r, uint32_t c) const { return TableCell(block_, r, c); }
  tagTABLEROWCOL_RT& Row(uint32_t r) const { return TableRow(block_, r); }
  tagTABLEROWCOL_RT& Column(uint32_t c) const { return TableColumn(block_, c); }

 private:
  tagTABLEDATA_RT* block_;
};

// A table record (type 59 with the style-data flag): nominal size, frame, the block's bytes as
// they are, then the style pairs.
inline std::vector<uint8_t> TableRecordBytes(const POINT (&frame)[4], const tagTABLEDATA_RT* block,
                                             const std::vector<std::pair<uint32_t, uint32_t>>& styles = {}) {
  return ObjectRecordBytes(kTableRecordType, frame[1].x - frame[0].x, frame[3].y - frame[0].y, frame)
      .PutBytes(block, block->size)
      .Finish(styles);
}

// The drawing objects' fixture with a table made in its document.
class TableDocumentTest : public ShapeObjectTest {
 protected:
  IOrvObject* NewTable() const { return NewObject(CLSID_TableObj, document_); }
};

}  // namespace kelvo::test
