// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a table's grid: their lists, their lines and borders with the ownership of
// shared borders, placing and linking them, and taking a column or a row out of the grid.
#include "vexport/table/table_parts.h"

#include <string>

#include "platform/ui/dialog.h"
#include "vexport/model/data_manager.h"
#include "vexport/table/table.h"

namespace vexport {

// Keeps the grid as linked lists plus up and down pointers: columns and rows sit in the table's
// lists, and a row's own list holds its cells from left to right. Place on a row and AddCells on a
// column make the cells, walking the other dimension in step with the neighbouring cells to link
// them. A border between two cells is stored once, in the cell to its left or above it, and
// LeftOwner and TopOwner find that place. Remove takes a part out of the cell links, the selection
// sets and its list before deleting it.
void CTList::InsertAfter(C_T* after, C_T* item) {
  C_T* following = after != nullptr ? after->next[links_] : head_;
  item->previous[links_] = after;
  item->next[links_] = following;
  (after != nullptr ? after->next[links_] : head_) = item;
  (following != nullptr ? following->previous[links_] : tail_) = item;
}

void CTList::Remove(C_T* item) {
  C_T* before = item->previous[links_];
  C_T* following = item->next[links_];
  (before != nullptr ? before->next[links_] : head_) = following;
  (following != nullptr ? following->previous[links_] : tail_) = before;
  item->next[links_] = item->previous[links_] = nullptr;
}

void TableSet::Leave(C_T* part, CTList& list) {
  // A part outside the list has null links, so Remove would take it for the sole item and set both
  // head_ and tail_ to null, losing the whole list. The flag prevents that.
  if (part->*Flag() == 0) return;
  list.Remove(part);
  part->*Flag() = 0;
}

int32_t TableLine::Set(int32_t new_style, const CColor* new_color, int32_t new_width) {
  if (new_style == 0 && new_color == nullptr && new_width == 0) {
    Clear();
    return 0;
  }
  // Colours are compared by address, so an equal colour held in another object still counts as a
  // change and answers 1.
  if (new_style == style && new_color == color.get() && new_width == width) return 0;
  if (new_color == nullptr) {
    color.reset();
  } else if (new_color != color.get()) {
    if (color == nullptr) color = std::make_unique<CColor>();
    *color = *new_color;
  }
  style = new_style;
  width = new_width;
  return 1;
}

int32_t TableLine::Clear() {
  const int32_t had = style != 0 ? 1 : 0;
  color.reset();
  style = width = 0;
  return had;
}

void CColumn::Place(int32_t position, const RECT& band, CTable* owner, int32_t column_width) {
  rect = band;
  rect_valid = 1;
  table = owner;
  index = position;
  width = column_width;
  SetLabel(position);
}

void CColumn::SetLabel(int32_t position) {
  if (position > 1200) MessageBoxA(nullptr, "IDS_TABLE_BIG", "Kelvo Orvane 3.0", MB_OK | MB_ICONWARNING);
  text = ColumnLabel(position + 1);
}

void CColumn::SetBounds(const RECT& band) {
  rect = band;
  rect.right = band.left + width;
  rect_valid = 1;
}

void CColumn::AddCells() {
  // The column must already be placed and in the table's list, because its left neighbour there
  // supplies the cell after which each new one goes. With no left neighbour the new cells go first
  // in their rows.
  auto* left_column = static_cast<CColumn*>(previous[kListLinks]);
  CCell* left = left_column != nullptr ? left_column->first_cell : nullptr;
  CCell* above = nullptr;
  for (C_T* part = table->Rows().Head(); part != nullptr; part = part->next[kListLinks]) {
    auto* row = static_cast<CRow*>(part);
    auto* cell = new CCell();
    cell->index = index;
    cell->row = row;
    cell->column = this;
    row->cells.InsertAfter(left, cell);
    cell->up = above;
    if (above != nullptr) above->down = cell;
    if (first_cell == nullptr) first_cell = cell;
    above = cell;
    if (left != nullptr) left = left->down;
  }
}

// A column or row that is about to go hands its position and label to the next one when it is
// the first.
template <typename Part>
void PassFirstPlace(Part* part) {
  // Has to run while the part is still in its list, since it reads the next link. Taking out the
  // first of rows 1, 2, 3 gives the next row index 0 and label 1.
  auto* following = static_cast<Part*>(part->next[kListLinks]);
  if (part->previous[kListLinks] != nullptr || following == nullptr) return;
  following->index = 0;
  following->text = part->text;
}

// A cell, row or column leaves both selection sets (and stops being current or the anchor).
void LeaveSelection(CTable* table, C_T* part, CTList TableSet::*list) {
  table->Selected().Leave(part, table->Selected().*list);
  table->Extending().Leave(part, table->Extending().*list);
  table->Forget(part);
}

int32_t CColumn::Remove() {
  if (table->ColumnCount() <= 1) return 0;
  PassFirstPlace(this);
  for (CCell* cell = first_cell; cell != nullptr;) {
    CCell* below = cell->down;
    // The cell above was deleted in the previous round, so the pointer must go before Clear, whose
    // TopOwner would otherwise follow it into freed memory. Clear then works on the column's top
    // line.
    cell->up = nullptr;
    cell->Clear();
    LeaveSelection(table, cell, &TableSet::cells);
    cell->row->cells.Remove(cell);
    delete cell;
    cell = below;
  }
  first_cell = nullptr;
  LeaveSelection(table, this, &TableSet::columns);
  table->Columns().Remove(this);
  table->SetCounts(table->ColumnCount() - 1, table->RowCount());
  delete this;
  return 1;
}

CRow::CRow() = default;

CRow::~CRow() {
  for (C_T* part = cells.Head(); part != nullptr;) {
    C_T* following = part->next[kListLinks];
    delete static_cast<CCell*>(part);
    part = following;
  }
}

void CRow::SetFrameDrawn(int32_t drawn) {
  C_T::SetFrameDrawn(drawn);
  for (C_T* part = cells.Head(); part != nullptr; part = part->next[kListLinks]) part->SetFrameDrawn(drawn);
}

void CRow::Place(int32_t position, const RECT& band, CTable* owner, int32_t row_height, CRow* above) {
  rect = band;
  rect_valid = 1;
  table = owner;
  index = position;
  height = row_height;
  SetLabel(position);
  // The columns must be in the owner's list by now, as one cell is made for each. With no row
  // above, the new cells become the columns' first cells, and an older top row is joined to them
  // by LinkBelow once this row is in the list.
  CCell* upper = above != nullptr ? above->FirstCell() : nullptr;
  int32_t k = 0;
  for (C_T* part = owner->Columns().Head(); part != nullptr; part = part->next[kListLinks], ++k) {
    auto* column = static_cast<CColumn*>(part);
    auto* cell = new CCell();
    cell->index = k;
    cell->row = this;
    cell->column = column;
    cells.Append(cell);
    cell->up = upper;
    if (upper != nullptr) {
      upper->down = cell;
      upper = upper->Right();
    } else if (above == nullptr) {
      column->first_cell = cell;
    }
  }
}

void CRow::SetLabel(int32_t position) { text = std::to_string(position + 1); }

void CRow::SetBounds(const RECT& band) {
  rect = band;
  rect.bottom = band.top + height;
  rect_valid = 1;
}

void CRow::LinkBelow() {
  auto* below = static_cast<CRow*>(next[kListLinks]);
  if (below == nullptr) return;
  for (CCell *cell = FirstCell(), *lower = below->FirstCell(); cell != nullptr && lower != nullptr;
       cell = cell->Right(), lower = lower->Right()) {
    cell->down = lower;
    lower->up = cell;
  }
}

int32_t CRow::Remove() {
  if (table->RowCount() <= 1) return 0;
  PassFirstPlace(this);
  for (CCell* cell = FirstCell(); cell != nullptr; cell = cell->Right()) {
    // Unlink leaves the cell in the row's own list, so Right still works here and the row's
    // destructor can delete the cells.
    cell->Unlink();
    LeaveSelection(table, cell, &TableSet::cells);
  }
  LeaveSelection(table, this, &TableSet::rows);
  table->Rows().Remove(this);
  table->SetCounts(table->ColumnCount(), table->RowCount() - 1);
  delete this;
  return 1;
}

CCell* CRow::FirstCell() const { return static_cast<CCell*>(cells.Head()); }

CCell* CRow::CellAt(int32_t column) const {
  CCell* cell = FirstCell();
  for (int32_t k = 0; cell != nullptr && k < column; ++k) cell = cell->Right();
  return column >= 0 ? cell : nullptr;
}

TableLine& CCell::LeftOwner() { return Left() != nullptr ? Left()->right : row->left_line; }

TableLine& CCell::TopOwner() { return up != nullptr ? up->bottom : column->top_line; }

int32_t CCell::ClearBottomBorder() {
  const int32_t had = bottom.color != nullptr ? 1 : 0;
  bottom.Clear();
  return had;
}

namespace {

bool InASet(const C_T* part) { return part != nullptr && (part->selected != 0 || part->extending != 0); }

}  // namespace

void CCell::SetBorderAround(int32_t style, const CColor* color, int32_t width) {
  // Only sides that face a cell in a set are written: of two adjacent selected cells, the edge
  // between them changes and their outer edges stay.
  if (InASet(Left())) Left()->right.Set(style, color, width);
  if (InASet(Right())) right.Set(style, color, width);
  if (InASet(up)) up->bottom.Set(style, color, width);
  if (InASet(down)) bottom.Set(style, color, width);
}

void CCell::SetFill(const CColor& color) {
  if (fill == nullptr) fill = std::make_unique<CColor>();
  *fill = color;
}

int32_t CCell::ClearFill() {
  const int32_t had = fill != nullptr ? 1 : 0;
  fill.reset();
  return had;
}

void CCell::SetText(const char* value) {
  if (value == nullptr) {
    text.reset();
  } else {
    text = std::string(value);
  }
}

void CCell::SetTextStyle(int32_t style, CDataManager* store, bool add_reference) {
  if (text_style != 0 && store != nullptr) store->ReleaseItem(static_cast<uint32_t>(text_style));
  text_style = style;
  if (add_reference && style != 0 && store != nullptr) store->AddRefItem(static_cast<uint32_t>(style));
}

void CCell::Clear() {
  ClearBottomBorder();
  ClearTopBorder();
  ClearLeftBorder();
  ClearRightBorder();
  text.reset();
}

bool CCell::HasContent() const {
  // Left and top borders do not count, as other parts store them. Borders count by colour, not
  // style, which matches what TableLine::Save writes, and an empty text counts because it has a
  // value.
  return bottom.color != nullptr || right.color != nullptr || fill != nullptr || vertical != 0 || horizontal != 0 ||
         text.has_value() || text_style != 0;
}

RECT CCell::GetRect() const { return {column->rect.left, row->rect.top, column->rect.right, row->rect.bottom}; }

void CCell::Unlink() {
  if (up != nullptr) {
    up->down = down;
  } else {
    column->first_cell = down;
  }
  if (down != nullptr) down->up = up;
  // The up pointer is still set, so below the top row this also removes the bottom border of the
  // cell above; for a top cell it removes the column's top line.
  Clear();
}

std::string ColumnLabel(int32_t number) {
  std::string label;
  // Subtracting 1 first lets the digits run from 1 to 23 without a zero. 23 gives W; 24 gives A,
  // then (24 - 1) / 23 = 1 puts another A in front, so AA. Zero or less gives an empty label.
  for (int32_t n = number; n > 0; n = (n - 1) / 23) label.insert(label.begin(), static_cast<char>('A' + (n - 1) % 23));
  return label;
}

}  // namespace vexport
