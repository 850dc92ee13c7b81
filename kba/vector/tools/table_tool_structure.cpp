// SPDX-License-Identifier: GPL-3.0-or-later
// Rows and columns inserted before the first, after the current or after the last one, and
// the selected rows and columns deleted: each builds a new record of the new size, carries
// over what stays, fills what is new and moves the frame so that the rows and columns that
// stay keep their sizes.
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/table_geometry.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/object_record.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/tools/table_tool_geometry.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// Items of the dialog-data group: the insert dialog's result, the row and column positions and
// the numbers of rows and columns.
constexpr uint32_t kInsertDialogItem = 29, kRowPositionItem = 30, kColumnPositionItem = 31;
constexpr uint32_t kRowCountItem = 32, kColumnCountItem = 33;
// The record's nominal size and frame behind the header.
constexpr uint32_t kFrameBytes = 40;
constexpr uint32_t kNewCellFlags = 0x10;

// The old index of each new index along an axis, -1 for a new one.
std::vector<int32_t> MapInserted(uint32_t old_count, uint32_t added, uint32_t position, int32_t current) {
  std::vector<int32_t> map;
  for (uint32_t i = 0; i < old_count + added; ++i) {
    const int32_t n = static_cast<int32_t>(i), a = static_cast<int32_t>(added);
    // Position 0 puts the new entries first, 1 puts them after the current one, and any other
    // value puts them last. With three old entries, two added and current 0, position 1 gives 0,
    // -1, -1, 1, 2, position 0 gives -1, -1, 0, 1, 2, and the default gives 0, 1, 2, -1, -1.
    switch (position) {
      case 0: map.push_back(n < a ? -1 : n - a); break;
      case 1: map.push_back(n <= current ? n : n <= current + a ? -1 : n - a); break;
      default: map.push_back(n < static_cast<int32_t>(old_count) ? n : -1);
    }
  }
  return map;
}

POINT Scaled(POINT base, POINT corner, double k) {
  return POINT{base.x + static_cast<LONG>(std::trunc((corner.x - base.x) * k + 0.5)),
               base.y + static_cast<LONG>(std::trunc((corner.y - base.y) * k + 0.5))};
}

POINT Minus(POINT a, POINT b) { return POINT{a.x - b.x, a.y - b.y}; }

}  // namespace

HRESULT CTableShapeTool::InsertDialog() {
  const CommandGroup dialog = CommandGroup::DialogData();
  dialog.Pass(kInsertDialogItem, 0);
  // The counts and positions are read only after the dialog has answered 1; any other answer
  // changes nothing.
  if (dialog.Query<int32_t>(kInsertDialogItem, 0) != 1) return S_FALSE;
  return InsertRowsColumns(dialog.Query<uint32_t>(kRowCountItem), dialog.Query<uint32_t>(kColumnCountItem),
                           dialog.Query<uint32_t>(kRowPositionItem), dialog.Query<uint32_t>(kColumnPositionItem));
}

HRESULT CTableShapeTool::InsertRowsColumns(uint32_t rows, uint32_t columns, uint32_t row_position,
                                           uint32_t column_position) {
  if (!Table() || cell_marks_.empty()) return E_OUTOFMEMORY;
  const tagTABLEDATA_RT* old = Table();
  const uint32_t new_rows = old->rows + rows, new_columns = old->cols + columns;
  const uint32_t size = tableSizeOfTableData(new_rows, new_columns);
  if (size == 0) return E_INVALIDARG;
  ObjectRecord record(kTableRecordType, kFrameBytes + size, 2);
  uint32_t pen = kNoStyle;
  {
    // The session lasts only for this block. If it cannot be opened, `pen` stays kNoStyle and the
    // insertion still goes ahead.
    const DocumentChannel session(document_);
    if (SUCCEEDED(session.Result())) {
      const uint32_t kinds[] = {kCurrentFillQuery, kCurrentPenQuery};
      const uint32_t roles[] = {1, 2};
      QueryCurrentStyles(session.Core(), session.Channel(), record.Header(), kinds, roles, 2);
      pen = record.Style(1);
    }
  }
  record.PutBytes(kTransportHeaderSize, record_.data() + kTransportHeaderSize, kFrameBytes);
  auto* table = reinterpret_cast<tagTABLEDATA_RT*>(record.At(kTableBlockAt));
  tableAlloc_Init(table, new_rows, new_columns);
  const std::vector<int32_t> row_map = MapInserted(old->rows, rows, row_position, current_row_);
  const std::vector<int32_t> column_map = MapInserted(old->cols, columns, column_position, current_column_);
  // Each new entry names the pen once and so counts one use of it. Weight 1 is the average size
  // along the axis.
  const auto fresh_entry = [&](uint32_t kind) {
    UseStyle(pen, true);
    return tagTABLEROWCOL_RT{kind, pen, 1.0f};
  };
  for (uint32_t r = 0; r < new_rows; ++r) {
    TableRow(table, r) = row_map[r] < 0 ? fresh_entry(0) : TableRow(old, row_map[r]);
    // Row entries get 0 here and column entries 1 below, the copied ones included.
    TableRow(table, r).reserved = 0;
  }
  for (uint32_t c = 0; c < new_columns; ++c) {
    TableColumn(table, c) = column_map[c] < 0 ? fresh_entry(1) : TableColumn(old, column_map[c]);
    TableColumn(table, c).reserved = 1;
  }
  for (uint32_t r = 0; r < new_rows; ++r) {
    for (uint32_t c = 0; c < new_columns; ++c) {
      // A cell is carried over only if both its row and its column are old. One row and one column
      // added to a 2 by 2 table give four carried cells and five new ones.
      if (row_map[r] >= 0 && column_map[c] >= 0) {
        TableCell(table, r, c) = TableCell(old, row_map[r], column_map[c]);
      } else {
        // The pen stands in two fields of the new cell, so two uses are counted.
        UseStyle(pen, true);
        UseStyle(pen, true);
        TableCell(table, r, c) = {kNewCellFlags, kNoStyle, kNoStyle, pen, pen};
      }
    }
  }
  auto* frame = reinterpret_cast<POINT*>(record.At(kTransportHeaderSize + 8));
  // Old weights stay and new ones are 1, so the weights still add up to the new count if the frame
  // grows in the same ratio. For three rows over 300, one more gives k = 1.333 and a side of 400;
  // a row of weight 1.5 was 1.5 * 100 = 150 high and still is.
  if (rows > 0) {
    const double k = double(rows) / old->rows + 1;
    frame[3] = Scaled(frame[0], frame[3], k);
    frame[2] = Scaled(frame[1], frame[2], k);
  }
  if (columns > 0) {
    const double k = double(columns) / old->cols + 1;
    frame[1] = Scaled(frame[0], frame[1], k);
    // The fourth corner already has its new place if rows were added, so the third one is scaled
    // from there and ends up right for both axes.
    frame[2] = Scaled(frame[3], frame[2], k);
  }
  // The old cells' and entries' uses moved with them into the new record; the removed ones
  // are none.
  std::vector<uint8_t> built(record.At(0), record.At(0) + record.Size());
  record_.clear();
  // The current indices are kept across InstallRecord as numbers; they do not follow the old cell
  // when rows or columns were put before it.
  const int32_t row = current_row_, column = current_column_;
  InstallRecord(std::move(built));
  current_row_ = row;
  current_column_ = column;
  return S_OK;
}

// Works in place on the old record, so the flags are indexed by old rows and columns and the table
// must still have its old counts. Only the corners and the weights of the remaining entries
// change; dropping the removed ones is left to DeleteRowsColumns.
void CTableShapeTool::ShrinkFrameForDeletion(const std::vector<bool>& removed_rows,
                                             const std::vector<bool>& removed_columns) {
  POINT* frame = Corners();
  // The vectors are measured on the frame as it was.
  const std::vector<uint8_t> before(record_);
  const POINT* old_frame = reinterpret_cast<const POINT*>(before.data() + 44);
  // The copy keeps the old weights and corners readable for the whole of both passes, although the
  // row pass has changed the live ones before the column pass measures.
  const auto* old = reinterpret_cast<const tagTABLEDATA_RT*>(before.data() + kTableBlockAt);
  const auto shrink = [&](bool rows, const std::vector<bool>& removed) {
    std::vector<double> kept;
    uint32_t remaining = 0;
    bool any = false;
    for (size_t i = 0; i < removed.size(); ++i) {
      POINT cell[4];
      const int index = static_cast<int>(i);
      GetTableRect(nullptr, old, old_frame, rows ? index : 0, rows ? 0 : index, rows ? index : 0, rows ? 0 : index,
                   kTableRectCells, cell);
      const POINT v = rows ? Minus(cell[3], cell[0]) : Minus(cell[1], cell[0]);
      if (removed[i]) {
        any = true;
        POINT& far_axis = rows ? frame[3] : frame[1];
        far_axis = Minus(far_axis, v);
        // The third corner lies at the far end of both axes, so it takes the removed vectors of
        // the row pass and of the column pass.
        frame[2] = Minus(frame[2], v);
      } else {
        kept.push_back(std::hypot(double(v.x), double(v.y)));
        ++remaining;
      }
    }
    if (!any || remaining == 0) return;
    const double edge = TableDistance(frame[0], rows ? frame[3] : frame[1]);
    float sum = 0;
    size_t k = 0, last = 0;
    for (size_t i = 0; i < removed.size(); ++i) {
      if (removed[i]) continue;
      tagTABLEROWCOL_RT& entry = rows ? TableRow(Table(), i) : TableColumn(Table(), i);
      // The kept length is divided by the new average. Rows of 150, 100 and 50 without the first
      // leave an edge of 150 and an average of 75, so the weights become 1.333 and 0.667.
      entry.weight = edge > 0 ? static_cast<float>(kept[k] / (edge / remaining)) : 1.0f;
      sum += entry.weight;
      last = i;
      ++k;
    }
    tagTABLEROWCOL_RT& final_entry = rows ? TableRow(Table(), last) : TableColumn(Table(), last);
    // The last remaining entry takes the rounding error, so that the weights add up to the number
    // of entries left.
    final_entry.weight += static_cast<float>(remaining) - sum;
  };
  shrink(true, removed_rows);
  shrink(false, removed_columns);
}

HRESULT CTableShapeTool::DeleteRowsColumns() {
  if (!Table() || cell_marks_.empty()) return E_OUTOFMEMORY;
  std::vector<bool> removed_rows, removed_columns;
  uint32_t rows_left = 0, columns_left = 0;
  for (const MarkPair& pair : row_marks_) {
    removed_rows.push_back(pair.Selected());
    rows_left += pair.Selected() ? 0 : 1;
  }
  for (const MarkPair& pair : column_marks_) {
    removed_columns.push_back(pair.Selected());
    columns_left += pair.Selected() ? 0 : 1;
  }
  // A table keeps at least one row and one column, and with no whole row or column selected there
  // is nothing to delete.
  if (rows_left == 0 || columns_left == 0 || (rows_left == Rows() && columns_left == Columns())) return S_FALSE;
  // This has to come before the copying below, which takes the frame and the weights as they are
  // left here.
  ShrinkFrameForDeletion(removed_rows, removed_columns);
  const tagTABLEDATA_RT* old = Table();
  const uint32_t size = tableSizeOfTableData(rows_left, columns_left);
  ObjectRecord record(kTableRecordType, kFrameBytes + size, 0);
  record.PutBytes(kTransportHeaderSize, record_.data() + kTransportHeaderSize, kFrameBytes);
  auto* table = reinterpret_cast<tagTABLEDATA_RT*>(record.At(kTableBlockAt));
  tableAlloc_Init(table, rows_left, columns_left);
  uint32_t at = 0;
  for (uint32_t r = 0; r < old->rows; ++r) {
    if (removed_rows[r]) {
      // A removed entry gives back its pen use, while a kept one takes its use along into the new
      // record.
      UseStyle(TableRow(old, r).pen, false);
    } else {
      TableRow(table, at++) = TableRow(old, r);
    }
  }
  at = 0;
  for (uint32_t c = 0; c < old->cols; ++c) {
    if (removed_columns[c]) {
      UseStyle(TableColumn(old, c).pen, false);
    } else {
      TableColumn(table, at++) = TableColumn(old, c);
    }
  }
  at = 0;
  for (uint32_t r = 0; r < old->rows; ++r) {
    for (uint32_t c = 0; c < old->cols; ++c) {
      tagTABLECELL_RT& cell = TableCell(old, r, c);
      if (!removed_rows[r] && !removed_columns[c]) {
        // Cells are visited row by row, so a running index fills the smaller table in the same
        // order.
        TableCells(table)[at++] = cell;
      } else {
        for (uint32_t id : {cell.fill, cell.text, cell.right, cell.bottom}) UseStyle(id, false);
      }
    }
  }
  std::vector<uint8_t> built(record.At(0), record.At(0) + record.Size());
  // `old` points into this buffer and must not be read from here on; the new record was copied to
  // `built` first.
  record_.clear();
  InstallRecord(std::move(built));
  // The old indices may lie beyond the smaller table, so they go back to the first cell and the
  // extension to none.
  current_row_ = current_column_ = 0;
  drag_row_ = drag_column_ = 0;
  extension_row_ = extension_column_ = -1;
  return S_OK;
}
