// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse in a table's edit mode: the zones of the table and of its columns, rows and
// cells, selecting ranges and resizing columns and rows by their boundaries.
#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/keys.h"
#include "vexport/table/table.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Turns mouse positions into zones and zones into selected ranges or new column and row sizes. A
// button press finds the part under the pointer and sets mouse_mode_: 1 resizes a row, 2 a column,
// 3 selects columns, 4 rows, 5 cells and 6 the whole table. Moves then redraw the guide or rebuild
// the range, and the release applies a new size and returns the mode to 0, except after 6.
// current_ is the fixed end of a range, anchor_ the part last reached or being resized. The
// running range lives in extending_, apart from the earlier one in selected_. Between excludes
// both its ends.
bool Between(int32_t low, int32_t value, int32_t high) { return low < value && value < high; }

template <typename Part>
Part* NextOf(Part* part) {
  return static_cast<Part*>(part->next[kListLinks]);
}

}  // namespace

// Gives 1 for the corner where the two bands meet, 2 for the column band above the table, 3 for
// the row band at its left, 4 for the cells and 0 elsewhere. With the left edge at 1000 and a band
// width of 300, x = 800 is in the row band and x = 700 is not.
int32_t CTable::HitZone(POINT p) const {
  const POINT c0 = Corners()[0], c2 = Corners()[2];
  const int32_t band_width = BandWidth(mapper_), band_depth = BandDepth(mapper_);
  if (p.x < c0.x && c0.x - band_width < p.x) {
    if (p.y < c0.y && c0.y - band_depth < p.y) return 1;
    if (Between(c0.y, p.y, c2.y)) return 3;
  }
  if (p.x > c0.x && p.x < c2.x) {
    if (p.y < c0.y && c0.y - band_depth < p.y) return 2;
    if (Between(c0.y, p.y, c2.y)) return 4;
  }
  // While a range is being selected, a point outside all of these still counts as in the zone that
  // range belongs to.
  switch (mouse_mode_) {
    case 4: return 3;
    case 3: return 2;
    case 5: return 4;
    default: return 0;
  }
}

// Gives 1 on the column's head, 4 over its cells, 5 at its right boundary and 0 elsewhere. For a
// head from 0 to 20000 with a reach of 5080, x = 14000 gives 1, while 16000 and 25000 give 5.
// Narrower columns get half the reach, which leaves more of the head for selecting.
int32_t CTable::ColumnZone(const CColumn* column, POINT p) const {
  const RECT& band = column->rect;
  const int32_t reach = column->width >= kMinColumnWidth ? 5080 : 2540;
  if (Between(band.left, p.x, band.right - reach) && Between(band.top, p.y, band.bottom)) return 1;
  if (Between(band.bottom, p.y, GetBottomEdge()) && Between(band.left, p.x, band.right)) return 4;
  if (Between(band.right - reach, p.x, band.right + reach) && Between(band.top, p.y, band.bottom)) return 5;
  // A column selection follows x alone, and the first and last columns also take in whatever lies
  // beyond the outer edges.
  if (mouse_mode_ != 3) return 0;
  if (Between(band.left, p.x, band.right)) return 1;
  if (column->next[kListLinks] == nullptr && p.x > band.left) return 1;
  if (column->previous[kListLinks] == nullptr && p.x < band.right) return 1;
  return 0;
}

// The same codes as for columns, turned round: 1 in the row's band, 5 at its lower boundary, 4 to
// the right of the band. The boundary counts just within the band, so the cells can't start a row
// resize.
int32_t CTable::RowZone(const CRow* row, POINT p) const {
  const RECT& band = row->rect;
  const int32_t reach = row->height >= kMinRowHeight ? 2540 : 1270;
  if (Between(band.top, p.y, band.bottom - reach) && Between(band.left, p.x, band.right)) return 1;
  if (Between(band.top, p.y, band.bottom) && Between(band.right, p.x, GetRightEdge())) return 4;
  if (Between(band.bottom - reach, p.y, band.bottom + reach) && Between(band.left, p.x, band.right)) return 5;
  if (mouse_mode_ != 4 && mouse_mode_ != 5) return 0;
  const bool along = Between(band.top, p.y, band.bottom) || (row->next[kListLinks] == nullptr && p.y > band.top) ||
                     (row->previous[kListLinks] == nullptr && p.y < band.bottom);
  // Row selection reports the band and cell selection the cells, wherever the pointer is across
  // the row.
  return along ? (mouse_mode_ == 4 ? 1 : 4) : 0;
}

int32_t CTable::CellZone(const CCell* cell, POINT p) const {
  const RECT r = cell->GetRect();
  // The lower right corner of the current cell is a zone of its own, tested first because it
  // overlaps the cell's inside.
  if (cell == current_ && r.right - p.x < 3500 && r.bottom - p.y < 3500 && p.x <= r.right && p.y <= r.bottom) return 4;
  if (Between(r.left, p.x, r.right) && Between(r.top, p.y, r.bottom)) return 1;
  if (mouse_mode_ != 5) return 0;
  // Beside the table's outer edges a drag keeps extending along them.
  const bool first_column = cell->Left() == nullptr, last_column = cell->Right() == nullptr;
  // The height is not tested here, since CellAt is given a row that RowAt has already matched.
  const bool in_columns = Between(r.left, p.x, r.right) || (first_column && p.x <= r.left) || (last_column && p.x >= r.right);
  return in_columns ? 1 : 0;
}

// The first column with a zone wins. A boundary zone reaches into the next column's head, and
// walking from the left gives that strip to the column that would be resized.
CColumn* CTable::ColumnAt(POINT p, int32_t* zone) const {
  for (CColumn* column = FirstColumn(); column != nullptr; column = NextOf(column))
    if ((*zone = ColumnZone(column, p)) != 0) return column;
  return nullptr;
}

CRow* CTable::RowAt(POINT p, int32_t* zone) const {
  for (CRow* row = FirstRow(); row != nullptr; row = NextOf(row))
    if ((*zone = RowZone(row, p)) != 0) return row;
  return nullptr;
}

CCell* CTable::CellAt(CRow* row, POINT p, int32_t* zone) const {
  for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right())
    if ((*zone = CellZone(cell, p)) != 0) return cell;
  return nullptr;
}

// Rebuilds the running range from nothing, so it can shrink as well as grow. The order of the ends
// doesn't matter: from index 4 to index 2 takes columns 2, 3 and 4. A null end leaves the range
// empty.
void CTable::ExtendColumns(CColumn* from, CColumn* to) {
  ClearSelection(extending_);
  if (from == nullptr || to == nullptr) return;
  const int32_t low = std::min(from->index, to->index), high = std::max(from->index, to->index);
  for (CColumn* column = FirstColumn(); column != nullptr; column = NextOf(column)) {
    if (column->index < low || column->index > high) continue;
    // Taken out of selected_ before it joins the running range, so that the column isn't listed in
    // both.
    selected_.Leave(column, selected_.columns);
    extending_.columns.Append(column);
    column->extending = 1;
    for (CCell* cell = column->first_cell; cell != nullptr; cell = cell->down) Join(extending_, cell);
  }
}

void CTable::ExtendRows(CRow* from, CRow* to) {
  ClearSelection(extending_);
  if (from == nullptr || to == nullptr) return;
  const int32_t low = std::min(from->index, to->index), high = std::max(from->index, to->index);
  for (CRow* row = FirstRow(); row != nullptr; row = NextOf(row)) {
    if (row->index < low || row->index > high) continue;
    selected_.Leave(row, selected_.rows);
    extending_.rows.Append(row);
    row->extending = 1;
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right()) Join(extending_, cell);
  }
}

// Takes the rectangle between two opposite cells: from row 3, column 1 to row 1, column 4 gives
// rows 1 to 3 and columns 1 to 4, 12 cells. Without a start the range is the one cell at the end.
void CTable::ExtendCells(CCell* from, CCell* to) {
  ClearSelection(extending_);
  if (to == nullptr) return;
  if (from == nullptr) from = to;
  const int32_t left = std::min(from->index, to->index), right = std::max(from->index, to->index);
  const int32_t top = std::min(from->row->index, to->row->index), bottom = std::max(from->row->index, to->row->index);
  for (CRow* row = FirstRow(); row != nullptr; row = NextOf(row)) {
    if (row->index < top || row->index > bottom) continue;
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right())
      if (cell->index >= left && cell->index <= right) Join(extending_, cell);
  }
}

// XOR drawing makes a second call with the same point and mode erase the line. Each guide drawn
// therefore has to be drawn once more before guide_at_ or mouse_mode_ changes.
void CTable::DrawResizeGuide(POINT at) {
  if (view_dc_ == nullptr || mapper_ == nullptr) return;
  const POINT document[3] = {at, Corners()[0], Corners()[2]};
  POINT pixels[3] = {};
  mapper_->DBtoVWArray(document, 3, pixels, 0, 0, 0, 0);
  const POINT point = pixels[0], c0 = pixels[1], c2 = pixels[2];
  const HPEN pen = CreatePen(PS_DOT, 0, RGB(152, 152, 192));
  const HGDIOBJ old_pen = SelectObject(view_dc_, pen);
  const int old_mix = SetROP2(view_dc_, R2_XORPEN);
  // The gaps between the dots leave the pixels as they are.
  const int old_background = SetBkMode(view_dc_, TRANSPARENT);
  if (mouse_mode_ == 1) {
    MoveToEx(view_dc_, c0.x - 45, point.y, nullptr);
    LineTo(view_dc_, c2.x, point.y);
  } else {
    MoveToEx(view_dc_, point.x, c0.y - 25, nullptr);
    LineTo(view_dc_, point.x, c2.y);
  }
  SetBkMode(view_dc_, old_background);
  SetROP2(view_dc_, old_mix);
  // The pen must be out of the device context before it is deleted.
  SelectObject(view_dc_, old_pen);
  DeleteObject(pen);
}

// Prepares both sets for a new range. A plain click clears both, Control merges the running range
// into the kept ones, and Shift alone drops just the running range, to be rebuilt from current_.
// False means a Shift click on the anchor, where the range already ends.
bool CTable::StartRange(UINT flags, C_T* part) {
  if (part == anchor_ && (flags & MK_SHIFT) != 0) return false;
  if ((flags & (MK_SHIFT | MK_CONTROL)) == 0) ClearSelection(selected_);
  if ((flags & MK_CONTROL) != 0) {
    MergeExtending();
  } else {
    ClearSelection(extending_);
  }
  return true;
}

// Needs at least one row, as the first is used unchecked. Everything goes straight into selected_,
// leaving no running range to extend.
void CTable::SelectWholeTable() {
  mouse_mode_ = 6;
  ClearSelection(selected_);
  ClearSelection(extending_);
  current_ = FirstRow()->FirstCell();
  for (CRow* row = FirstRow(); row != nullptr; row = NextOf(row)) {
    row->selected = 1;
    selected_.rows.Append(row);
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right()) Join(selected_, cell);
  }
  for (CColumn* column = FirstColumn(); column != nullptr; column = NextOf(column)) {
    column->selected = 1;
    selected_.columns.Append(column);
  }
}

void CTable::SelectAt(UINT flags, POINT p) {
  if (edit_mode_ == 0) return;
  CommitEditor(current_);
  int32_t zone = 0;
  const int32_t table_zone = HitZone(p);
  if (table_zone == 1) return SelectWholeTable();
  if (table_zone != 3 && table_zone != 4) return;
  CRow* row = RowAt(p, &zone);
  if (row == nullptr) return;
  if (zone == 1) {
    if (mouse_mode_ != 6) mouse_mode_ = 4;
    // A part already in a selection keeps that selection unchanged.
    if (row->selected != 0 || row->extending != 0) return;
    // Read before current_ moves to the clicked row, or Shift would lose its starting point.
    CRow* start = (flags & MK_SHIFT) != 0 && current_ != nullptr ? current_->row : row;
    current_ = row->FirstCell();
    ClearSelection(selected_);
    ExtendRows(start, row);
    return;
  }
  CCell* cell = zone == 4 ? CellAt(row, p, &zone) : nullptr;
  if (cell == nullptr) return;
  mouse_mode_ = 5;
  if (cell->selected != 0 || cell->extending != 0) return;
  current_ = cell;
  ClearSelection(selected_);
  ExtendCells(cell, cell);
}

void CTable::SetLineOnSelection(const CColor* color, int32_t style, int32_t width) {
  for (TableSet* set : {&extending_, &selected_})
    for (C_T* part = set->cells.Head(); part != nullptr; part = set->cells.Next(part))
      static_cast<CCell*>(part)->SetBorderAround(style, color, width);
}

void CTable::OnLButtonDown(UINT flags, POINT p) {
  if (edit_mode_ == 0) return;
  // The zone tests read the stored band rectangles, so these are laid out first.
  LayoutBands(mapper_);
  CommitEditor(current_);
  const bool shift = (flags & MK_SHIFT) != 0;
  int32_t zone = 0;
  switch (HitZone(p)) {
    case 1:
      SelectWholeTable();
      return;
    case 2: {
      CColumn* column = ColumnAt(p, &zone);
      if (column == nullptr) return;
      if (zone == 5) {
        anchor_ = column;
        drag_start_ = guide_at_ = p;
        mouse_mode_ = 2;
        DrawResizeGuide(p);
      } else if (zone == 1 && StartRange(flags, column)) {
        // Shift keeps current_ as the pivot: with it in column 2, Shift clicks on column 5 and
        // then column 3 give 2 to 5 and then 2 to 3.
        CColumn* start = shift && current_ != nullptr ? current_->column : column;
        if (!shift) current_ = column->first_cell;
        mouse_mode_ = 3;
        ExtendColumns(start, column);
        anchor_ = column;
      }
      return;
    }
    case 3:
    case 4: {
      CRow* row = RowAt(p, &zone);
      if (row == nullptr) return;
      if (zone == 5) {
        anchor_ = row;
        drag_start_ = guide_at_ = p;
        mouse_mode_ = 1;
        DrawResizeGuide(p);
      } else if (zone == 1 && StartRange(flags, row)) {
        CRow* start = shift && current_ != nullptr ? current_->row : row;
        if (!shift) current_ = row->FirstCell();
        mouse_mode_ = 4;
        ExtendRows(start, row);
        anchor_ = row;
      } else if (zone == 4) {
        CCell* cell = CellAt(row, p, &zone);
        if (cell == nullptr) return;
        // The current cell's corner zone leaves range and mode alone and just sets the anchor.
        if (zone == 1) {
          if (!StartRange(flags, cell)) return;
          mouse_mode_ = 5;
          if (shift) {
            ExtendCells(current_, cell);
          } else {
            current_ = cell;
            ExtendCells(cell, cell);
          }
        }
        anchor_ = cell;
      }
      return;
    }
    default:
      return;
  }
}

void CTable::OnMouseMove(UINT, POINT p) {
  if (edit_mode_ == 0) return;
  if (mouse_mode_ == 1 || mouse_mode_ == 2) {
    // Erases the old guide, then draws the new one.
    DrawResizeGuide(guide_at_);
    DrawResizeGuide(guide_at_ = p);
    return;
  }
  if (current_ == nullptr) return;
  int32_t zone = 0;
  if (mouse_mode_ == 3) {
    CColumn* column = ColumnAt(p, &zone);
    // Nothing is rebuilt until the pointer reaches another column.
    if (column == nullptr || column == anchor_) return;
    ExtendColumns(current_->column, column);
    anchor_ = column;
  } else if (mouse_mode_ == 4 || mouse_mode_ == 5) {
    CRow* row = RowAt(p, &zone);
    if (row == nullptr) return;
    if (mouse_mode_ == 4) {
      if (row == anchor_) return;
      ExtendRows(current_->row, row);
      anchor_ = row;
      return;
    }
    CCell* cell = CellAt(row, p, &zone);
    if (cell == nullptr || cell == anchor_) return;
    ExtendCells(current_, cell);
    anchor_ = cell;
  }
}

void CTable::OnLButtonUp(UINT, POINT p) {
  if (edit_mode_ == 0) return;
  POINT corners[4] = {Corners()[0], Corners()[1], Corners()[2], Corners()[3]};
  int32_t zone = 0;
  switch (mouse_mode_) {
    case 1: {
      DrawResizeGuide(guide_at_);
      auto* row = static_cast<CRow*>(anchor_);
      // The drag distance is added to the old height: 5000 pressed at y = 1000 and released at
      // 3000 becomes 7000, never less than the minimum.
      row->height = std::max(kMinRowHeight, row->height + (p.y - drag_start_.y));
      corners[2].y = corners[3].y = GetBottomEdge();
      // The base version is called on purpose: the table's own SetCorners would scale the grid and
      // spread the change over all rows.
      CKWObject4P::SetCorners(corners, nullptr);
      InvalidateBounds();
      break;
    }
    case 2: {
      DrawResizeGuide(guide_at_);
      auto* column = static_cast<CColumn*>(anchor_);
      column->width = std::max(kMinColumnWidth, column->width + (p.x - drag_start_.x));
      corners[1].x = corners[2].x = GetRightEdge();
      CKWObject4P::SetCorners(corners, nullptr);
      InvalidateBounds();
      break;
    }
    case 3:
      if (CColumn* column = ColumnAt(p, &zone)) anchor_ = column;
      break;
    // The whole-table mode outlasts the release.
    case 6:
      return;
    default:
      if (CRow* row = RowAt(p, &zone)) {
        if (mouse_mode_ == 4) anchor_ = row;
        if (CCell* cell = mouse_mode_ == 5 ? CellAt(row, p, &zone) : nullptr) anchor_ = cell;
      }
      break;
  }
  mouse_mode_ = 0;
  LayoutBands(mapper_);
}

}  // namespace vexport
