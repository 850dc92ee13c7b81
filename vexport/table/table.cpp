// SPDX-License-Identifier: GPL-3.0-or-later
// The table's grid: building it, inserting rows and columns, numbering, finding cells and
// laying out the header bands.
#include "vexport/table/table.h"

#include "vexport/view/mapper.h"

namespace vexport {

// Keeps the grid as two linked lists, one of columns and one of rows, which building, inserting,
// renumbering, lookup and layout all walk from the head. Stored indices start at 0 in a newly
// built grid, while the find methods count from 1. Sizes belong to the columns and rows, and band
// positions are worked out from the table's top-left corner and those sizes. Inserting a part also
// renumbers its list, because the new part first shares its index with the one behind it.
CTable::CTable() = default;

CTable::~CTable() {
  // The grid goes last, so the steps before it can still reach the cells.
  CloseEditMode();
  EndAwaitingLoad();
  ReleaseDefaultStyle();
  DeleteGrid();
}

void CTable::DeleteGrid() {
  for (C_T* part = rows_.Head(); part != nullptr;) {
    // The link is stored inside the part, so it must be read before the delete.
    C_T* following = part->next[kListLinks];
    delete static_cast<CRow*>(part);
    part = following;
  }
  for (C_T* part = columns_.Head(); part != nullptr;) {
    C_T* following = part->next[kListLinks];
    delete static_cast<CColumn*>(part);
    part = following;
  }
  // Lists, selection sets and current cell still refer to the deleted parts, so they are reset
  // before anything walks them again.
  rows_ = CTList(kListLinks);
  columns_ = CTList(kListLinks);
  selected_ = TableSet(kSelectedLinks);
  extending_ = TableSet(kExtendingLinks);
  current_ = nullptr;
  column_count_ = row_count_ = 0;
}

int32_t CTable::BandDepth(const view::CMapper* mapper) const {
  return edit_mode_ != 0 && mapper != nullptr ? mapper->absVWtoDBy(25) : 25400;
}

int32_t CTable::BandWidth(const view::CMapper* mapper) const {
  return edit_mode_ != 0 && mapper != nullptr ? mapper->absVWtoDBy(45) : 50800;
}

int32_t CTable::Create(int32_t columns, int32_t rows, int32_t fit, int32_t column_width, int32_t row_height,
                       int32_t without_default_style) {
  // Refused before DeleteGrid, so bad counts leave the old grid intact and the divisions below
  // never see zero.
  if (columns < 1 || rows < 1) return 0;
  DeleteGrid();
  column_count_ = columns;
  row_count_ = rows;
  const POINT top_left = Corners()[0], bottom_right = Corners()[2];
  // Integer division drops the remainder: a width of 12000 over 7 columns gives 1714 each, so the
  // grid ends 2 units short of the right corner.
  const int32_t w = fit != 0 ? (bottom_right.x - top_left.x) / columns : column_width;
  const int32_t h = fit != 0 ? (bottom_right.y - top_left.y) / rows : row_height;
  const int32_t depth = BandDepth(mapper_), band_width = BandWidth(mapper_);
  for (int32_t i = 0; i < columns; ++i) {
    auto* column = new CColumn();
    columns_.Append(column);
    column->Place(i, {top_left.x + i * w, top_left.y - depth, top_left.x + (i + 1) * w, top_left.y}, this, w);
  }
  CRow* above = nullptr;
  for (int32_t j = 0; j < rows; ++j) {
    auto* row = new CRow();
    rows_.Append(row);
    // Rows are placed top to bottom because each is handed the one above it, null for the first.
    row->Place(j, {top_left.x - band_width, top_left.y + j * h, top_left.x, top_left.y + (j + 1) * h}, this, h,
               above);
    above = row;
  }
  if (without_default_style == 0) MakeDefaultStyle();
  return 1;
}

// Both arguments must be non-null, and the table needs a first row when there is no current cell.
void CTable::InsertRow(const view::CMapper* mapper, CRow* after) {
  if (current_ == nullptr) current_ = FirstRow()->FirstCell();
  auto* row = new CRow();
  rows_.InsertAfter(after, row);
  row->Place(after->index + 1, after->rect, this, mapper->absVWtoDBy(25), after);
  row->LinkBelow();
  ++row_count_;
  // Inserting after row 0 of 0, 1, 2 leaves 0, 1, 1, 2 until this makes it 0, 1, 2, 3.
  RenumberRows();
}

void CTable::InsertColumn(const view::CMapper* mapper, CColumn* after) {
  if (current_ == nullptr) current_ = FirstRow()->FirstCell();
  auto* column = new CColumn();
  columns_.InsertAfter(after, column);
  column->Place(after->index + 1, after->rect, this, mapper->absVWtoDBy(45));
  column->AddCells();
  ++column_count_;
  RenumberColumns();
}

void CTable::RenumberRows() {
  if (FirstRow() == nullptr) return;
  // Counting continues from the head's own index, which insertion never changes, since new parts
  // only go behind an existing one.
  int32_t position = FirstRow()->index;
  for (C_T* part = rows_.Head(); part != nullptr; part = part->next[kListLinks], ++position) {
    part->index = position;
    static_cast<CRow*>(part)->SetLabel(position);
  }
}

void CTable::RenumberColumns() {
  if (FirstColumn() == nullptr) return;
  int32_t position = FirstColumn()->index;
  for (C_T* part = columns_.Head(); part != nullptr; part = part->next[kListLinks], ++position) {
    auto* column = static_cast<CColumn*>(part);
    column->index = position;
    column->SetLabel(position);
    for (CCell* cell = column->first_cell; cell != nullptr; cell = cell->down) cell->index = position;
  }
}

namespace {

// The 1-based `number`th part of a list, or null.
C_T* NthPart(const CTList& list, int32_t number) {
  if (number < 1) return nullptr;
  C_T* part = list.Head();
  for (int32_t i = 1; part != nullptr && i < number; ++i) part = part->next[kListLinks];
  return part;
}

}  // namespace

CRow* CTable::FindRow(int32_t number) const { return static_cast<CRow*>(NthPart(rows_, number)); }

CColumn* CTable::FindColumn(int32_t number) const { return static_cast<CColumn*>(NthPart(columns_, number)); }

CCell* CTable::FindCell(int32_t column, int32_t row) const {
  const CRow* found = FindRow(row);
  return found != nullptr && column >= 1 ? found->CellAt(column - 1) : nullptr;
}

CCell* CTable::FindRelativeCell(int32_t dx, int32_t dy) const {
  CCell* cell = current_;
  // A step off the grid makes the cell null and ends both loops; dx -2, dy 1 goes left twice, then
  // down once.
  for (int32_t i = 0; cell != nullptr && i < (dx < 0 ? -dx : dx); ++i) cell = dx > 0 ? cell->Right() : cell->Left();
  for (int32_t j = 0; cell != nullptr && j < (dy < 0 ? -dy : dy); ++j) cell = dy > 0 ? cell->down : cell->up;
  return cell;
}

void CTable::LayoutBands(const view::CMapper* mapper) {
  const POINT top_left = Corners()[0];
  const int32_t depth = BandDepth(mapper), band_width = BandWidth(mapper);
  int32_t left = top_left.x;
  for (C_T* part = columns_.Head(); part != nullptr; part = part->next[kListLinks]) {
    auto* column = static_cast<CColumn*>(part);
    // Left and right go in equal, so the width has to come from SetBounds; the next column then
    // starts at the resulting right edge.
    column->SetBounds({left, top_left.y - depth, left, top_left.y});
    left = column->rect.right;
  }
  int32_t top = top_left.y;
  for (C_T* part = rows_.Head(); part != nullptr; part = part->next[kListLinks]) {
    auto* row = static_cast<CRow*>(part);
    row->SetBounds({top_left.x - band_width, top, top_left.x, top});
    top = row->rect.bottom;
  }
}

// Sums the widths instead of reading band rectangles: from x 1000, widths 3000 and 5000 give 9000.
int32_t CTable::GetRightEdge() const {
  if (columns_.Empty()) return Corners()[2].x;
  int32_t right = Corners()[0].x;
  for (C_T* part = columns_.Head(); part != nullptr; part = part->next[kListLinks]) right += static_cast<CColumn*>(part)->width;
  return right;
}

int32_t CTable::GetBottomEdge() const {
  if (rows_.Empty()) return Corners()[2].y;
  int32_t bottom = Corners()[0].y;
  for (C_T* part = rows_.Head(); part != nullptr; part = part->next[kListLinks]) bottom += static_cast<CRow*>(part)->height;
  return bottom;
}

}  // namespace vexport
