// SPDX-License-Identifier: GPL-3.0-or-later
// The table drawing object: a grid of text cells with borders and fills inside its four
// corners. It owns its columns and rows (the rows own the cells), builds the grid, inserts rows
// and columns (renumbering and relabelling them), finds cells by number or relative to the
// current cell, and keeps the two selection sets of its edit mode.
#pragma once

#include <cstdint>

#include "vexport/objects/kw_object_4p.h"
#include "vexport/table/table_parts.h"

namespace vexport {

constexpr uint32_t kTypeTable = 20;

class CTable : public CKWObject4P {
 public:
  // The smallest column width and row height any size change leaves.
  static constexpr int32_t kMinColumnWidth = 2540;
  static constexpr int32_t kMinRowHeight = 1270;

  CTable();
  ~CTable() override;
  uint32_t GetType() override { return kTypeTable; }

  // The grid of `columns` by `rows` (each at least 1; 0 otherwise): with `fit` the corner
  // rectangle divided evenly, else the given sizes, from the top-left corner.
  int32_t Create(int32_t columns, int32_t rows, int32_t fit, int32_t column_width, int32_t row_height);
  // A new row (column) of 25 (45) window pixels after the given one, its cells linked all round.
  void InsertRow(const view::CMapper* mapper, CRow* after);
  void InsertColumn(const view::CMapper* mapper, CColumn* after);
  // Indices and labels again from the first row (column); a column's cells take its position.
  void RenumberRows();
  void RenumberColumns();
  // 1-based numbers; null beyond the grid.
  CCell* FindCell(int32_t column, int32_t row) const;
  CRow* FindRow(int32_t number) const;
  CColumn* FindColumn(int32_t number) const;
  // From the current cell, |dx| steps right or left, then |dy| down or up; null off the grid.
  CCell* FindRelativeCell(int32_t dx, int32_t dy) const;
  // The header bands of all columns and rows from the corners and the sizes.
  void LayoutBands(const view::CMapper* mapper);
  // The grid's right and bottom edges after laying out the bands.
  int32_t GetRightEdge() const;
  int32_t GetBottomEdge() const;

  CRow* FirstRow() const { return static_cast<CRow*>(rows_.Head()); }
  CColumn* FirstColumn() const { return static_cast<CColumn*>(columns_.Head()); }
  CTList& Rows() { return rows_; }
  CTList& Columns() { return columns_; }
  int32_t ColumnCount() const { return column_count_; }
  int32_t RowCount() const { return row_count_; }
  void SetCounts(int32_t columns, int32_t rows) { column_count_ = columns, row_count_ = rows; }
  TableSet& Selected() { return selected_; }
  TableSet& Extending() { return extending_; }
  CCell* CurrentCell() const { return current_; }
  void SetCurrent(CCell* cell) { current_ = cell; }
  bool InEditMode() const { return edit_mode_ != 0; }
  const view::CMapper* EditMapper() const { return mapper_; }
  // The header bands' depth above and width beside the grid: 25 and 45 window pixels in edit
  // mode, else 25400 and 50800 units.
  int32_t BandDepth(const view::CMapper* mapper) const;
  int32_t BandWidth(const view::CMapper* mapper) const;

 protected:
  // Deletes every row with its cells and every column.
  void DeleteGrid();

  int32_t edit_mode_ = 0;
  const view::CMapper* mapper_ = nullptr;

 private:
  CTList rows_{kListLinks};
  CTList columns_{kListLinks};
  int32_t column_count_ = 0;
  int32_t row_count_ = 0;
  CCell* current_ = nullptr;
  TableSet selected_{kSelectedLinks};
  TableSet extending_{kExtendingLinks};
};

}  // namespace vexport
