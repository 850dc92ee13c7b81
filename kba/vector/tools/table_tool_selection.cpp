// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool's selection: presses on cells, header cells and the corner square, drags that
// extend the gesture's range, Shift and Ctrl, the right press before a context menu, the keys
// that move the current cell and select all. Every mark is drawn in exclusive-or whenever it
// changes, so the surface follows the mark arrays.
#include <algorithm>

#include "kba/orv_mapper.h"
#include "kba/table_geometry.h"
#include "kba/tool_events.h"
#include "kba/vector/tools/table_tool.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr uint32_t kShiftBits = kModifierShift | 0x10, kCtrlBits = kModifierLeftCtrl | kModifierRightCtrl;
// The same item numbers as in the tool's command code, which keeps them in an unnamed namespace of
// its own; the two sets have to agree.
constexpr uint32_t kCopyItem = 39, kCutItem = 40;
constexpr int kCurrentFramePixels = 3;

// True for hits that select. The border hits are not among them, since a drag from a border moves
// a line and leaves the marks alone.
bool IsSelectionCode(uint32_t code) {
  return code == kTableHitCell || code == kTableHitCorner || code == kTableHitRowHeader ||
         code == kTableHitColumnHeader;
}

// The window of a view with a device context for drawing marks into it.
class ViewDC {
 public:
  // The mapper is asked for only after a device context was obtained, so a view without a window
  // leaves both null.
  explicit ViewDC(IOrvView* view) {
    if (view && SUCCEEDED(view->GetHWND(&window_)) && window_) dc_ = GetDC(window_);
    if (view && dc_) view->GetDefaultMapper(&mapper_);
  }
  // The device context goes back to the window it came from. Copying is disabled below because a
  // copy would release both a second time.
  ~ViewDC() {
    if (mapper_) mapper_->Release();
    if (dc_) ReleaseDC(window_, dc_);
  }
  ViewDC(const ViewDC&) = delete;
  ViewDC& operator=(const ViewDC&) = delete;
  // Null unless the mapper exists too, so callers get a usable pair or no drawing at all.
  // UpdateMarks still changes the marks in that case, because DrawMember returns at once on null.
  HDC dc() const { return mapper_ ? dc_ : nullptr; }
  IOrvMapper* mapper() const { return mapper_; }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  IOrvMapper* mapper_ = nullptr;
};

}  // namespace

// Toggles one mark: white in exclusive-or inverts the pixels, and a second call with the same
// shape restores them. Callers must therefore call it once for each change of state. The current
// cell gets a hollow three-pixel frame in place of the filled shape. Headers use the index of
// their own axis and the corner uses neither, so -1 is passed for what does not apply.
void CTableShapeTool::DrawMember(HDC dc, IOrvMapper* mapper, uint32_t code, int32_t row, int32_t column) const {
  if (!dc || !mapper || !Table()) return;
  POINT corners[4], view[4];
  const bool cell = code == kTableHitCell;
  if (!cell) {
    BandCell(mapper, code, code == kTableHitRowHeader ? row : column, corners);
  } else if (GetTableRect(mapper, Table(), Frame(), row, column, row, column, kTableRectCells, corners) != 0) {
    return;
  }
  mapper->TransformPoints(corners, view, 4, nullptr, nullptr, 0);
  const int mix = SetROP2(dc, R2_XORPEN);
  const bool current = cell && FramedCell(row, column);
  HPEN frame_pen = current ? CreatePen(PS_SOLID, kCurrentFramePixels, RGB(255, 255, 255)) : nullptr;
  HGDIOBJ pen = SelectObject(dc, frame_pen ? frame_pen : GetStockObject(NULL_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(current ? NULL_BRUSH : WHITE_BRUSH));
  Polygon(dc, view, 4);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetROP2(dc, mix);
  if (frame_pen) DeleteObject(frame_pen);
}

// The last drawn position counts as well, because a mark is erased by drawing the same shape
// again. When the current cell moves from (0,0) to (2,1), unmarking (0,0) must draw a frame; a
// filled cell would leave remains. UpdateMarks moves the drawn position on after it has finished
// drawing.
bool CTableShapeTool::FramedCell(int32_t row, int32_t column) const {
  return (row == current_row_ && column == current_column_) || (row == drawn_row_ && column == drawn_column_);
}

// Draws only if the selected state flips. A kept member stays selected whatever happens to its
// mark, and an extra exclusive-or would wipe it from the surface.
void CTableShapeTool::SetMember(MarkPair& pair, bool marked, HDC dc, IOrvMapper* mapper, uint32_t code,
                                int32_t row, int32_t column) {
  const bool before = pair.Selected();
  pair.marked = marked ? 1 : 0;
  if (before != pair.Selected()) DrawMember(dc, mapper, code, row, column);
}

void CTableShapeTool::ClearAllMembers(HDC dc, IOrvMapper* mapper) {
  for (uint32_t r = 0; r < Rows(); ++r) {
    row_marks_[r].kept = 0;
    SetMember(row_marks_[r], false, dc, mapper, kTableHitRowHeader, r, -1);
  }
  for (uint32_t c = 0; c < Columns(); ++c) {
    column_marks_[c].kept = 0;
    SetMember(column_marks_[c], false, dc, mapper, kTableHitColumnHeader, -1, c);
  }
  for (uint32_t r = 0; r < Rows(); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      Cell(r, c).kept = 0;
      SetMember(Cell(r, c), false, dc, mapper, kTableHitCell, r, c);
    }
  }
}

// Marks what the press itself selects: a header with the whole row or column behind it, or a
// single cell. Kept members are passed over, as they are already selected and belong to an earlier
// gesture.
void CTableShapeTool::MarkFirstMembers(HDC dc, IOrvMapper* mapper) {
  const auto mark = [&](MarkPair& pair, uint32_t code, int32_t row, int32_t column) {
    if (!pair.kept) SetMember(pair, true, dc, mapper, code, row, column);
  };
  if (drag_code_ == kTableHitRowHeader) {
    mark(row_marks_[current_row_], kTableHitRowHeader, current_row_, -1);
    for (uint32_t c = 0; c < Columns(); ++c) mark(Cell(current_row_, c), kTableHitCell, current_row_, c);
  } else if (drag_code_ == kTableHitColumnHeader) {
    mark(column_marks_[current_column_], kTableHitColumnHeader, -1, current_column_);
    for (uint32_t r = 0; r < Rows(); ++r) mark(Cell(r, current_column_), kTableHitCell, r, current_column_);
  } else {
    mark(Cell(current_row_, current_column_), kTableHitCell, current_row_, current_column_);
  }
}

// Marks the block between the current cell, which stays fixed as the anchor, and the given cell.
// With the current cell (3,1) and the target (1,2), rows 1 to 3 and columns 1 to 2 are inside, six
// cells. A gesture on a row header takes whole rows and ignores the columns, so a column of -1
// does no harm there; column headers work the same way.
void CTableShapeTool::MarkRange(HDC dc, IOrvMapper* mapper, int32_t row, int32_t column, bool full) {
  const int32_t r0 = std::min(current_row_, row), r1 = std::max(current_row_, row);
  const int32_t c0 = std::min(current_column_, column), c1 = std::max(current_column_, column);
  const bool rows = drag_code_ == kTableHitRowHeader, columns = drag_code_ == kTableHitColumnHeader;
  const auto in_rows = [&](int32_t r) { return r >= r0 && r <= r1; };
  const auto in_columns = [&](int32_t c) { return c >= c0 && c <= c1; };
  const auto update = [&](MarkPair& pair, bool inside, uint32_t code, int32_t r, int32_t c) {
    // Kept members belong to earlier gestures, so a range that grows over them and shrinks again
    // does not unselect them.
    if (pair.kept) return;
    if (full) {
      if (inside && pair.marked) DrawMember(dc, mapper, code, r, c);
      if (!inside) pair.marked = 0;
    } else if (inside != (pair.marked != 0)) {
      SetMember(pair, inside, dc, mapper, code, r, c);
    }
  };
  for (uint32_t r = 0; r < Rows(); ++r) update(row_marks_[r], rows && in_rows(r), kTableHitRowHeader, r, -1);
  for (uint32_t c = 0; c < Columns(); ++c) {
    update(column_marks_[c], columns && in_columns(c), kTableHitColumnHeader, -1, c);
  }
  for (uint32_t r = 0; r < Rows(); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      const bool inside = rows ? in_rows(r) : columns ? in_columns(c) : in_rows(r) && in_columns(c);
      update(Cell(r, c), inside, kTableHitCell, r, c);
    }
  }
}

// Brings the marks and the surface up to the state the gesture asks for. The caller sets
// redraw_mode_ first, and it is reset at the end, so a second call without a new request does
// nothing. A start request begins a selection by corner, Ctrl, Shift or plain press; otherwise the
// range is extended. A null dc changes the marks without drawing.
void CTableShapeTool::UpdateMarks(HDC dc, IOrvMapper* mapper, int32_t row, int32_t column) {
  if (redraw_mode_ == kTableRedrawNone || cell_marks_.empty()) return;
  if (!mapper) dc = nullptr;
  if (drag_code_ == kTableHitCorner) {
    // With the whole table already selected a further press on the corner has nothing to change,
    // and drawing again would erase the marks.
    if (redraw_mode_ == kTableRedrawStart && !whole_table_) {
      whole_table_ = 1;
      DrawMember(dc, mapper, kTableHitCorner, -1, -1);
      for (uint32_t r = 0; r < Rows(); ++r) {
        // Tested before kept is set, so that members selected earlier are not inverted a second
        // time.
        if (!row_marks_[r].Selected()) DrawMember(dc, mapper, kTableHitRowHeader, r, -1);
        row_marks_[r].kept = 1;
      }
      for (uint32_t c = 0; c < Columns(); ++c) {
        if (!column_marks_[c].Selected()) DrawMember(dc, mapper, kTableHitColumnHeader, -1, c);
        column_marks_[c].kept = 1;
      }
      for (uint32_t r = 0; r < Rows(); ++r) {
        for (uint32_t c = 0; c < Columns(); ++c) {
          if (!Cell(r, c).Selected()) DrawMember(dc, mapper, kTableHitCell, r, c);
          Cell(r, c).kept = 1;
        }
      }
    }
  } else if (redraw_mode_ == kTableRedrawStart) {
    if (whole_table_) {
      whole_table_ = 0;
      DrawMember(dc, mapper, kTableHitCorner, -1, -1);
    }
    if (add_) {
      for (auto* marks : {&row_marks_, &column_marks_, &cell_marks_}) {
        for (MarkPair& pair : *marks) {
          // With Ctrl, marks of earlier gestures become kept ones. They remain selected and the
          // new gesture can no longer take them back.
          if (pair.marked) pair = MarkPair{1, 0};
        }
      }
      MarkFirstMembers(dc, mapper);
    } else if (extend_) {
      // With Shift the current cell is not moved by the press, so the range runs from it to the
      // pressed cell.
      MarkRange(dc, mapper, row, column, false);
    } else {
      ClearAllMembers(dc, mapper);
      MarkFirstMembers(dc, mapper);
    }
  } else {
    MarkRange(dc, mapper, row, column, full_redraw_);
  }
  // Must follow the drawing above, since FramedCell needs the old position to erase the old frame.
  drawn_row_ = current_row_;
  drawn_column_ = current_column_;
  redraw_mode_ = kTableRedrawNone;
}

// Copy and cut are offered according to HasNoKeptMarks(), so a selection put together with Ctrl,
// which turns earlier marks into kept ones, affects both.
void CTableShapeTool::UpdateEditCommands() {
  const CommandGroup view_panel = CommandGroup::OfView(active_view_);
  const bool plain = HasNoKeptMarks();
  view_panel.SetBits(kCopyItem, kUIStateEnabled, plain, true);
  view_panel.SetBits(kCutItem, kUIStateEnabled, plain, true);
  UpdatePasteCommand();
}

// The base class handles the press first, and the hit test after it uses drag_mapper_. A press
// that misses the table still answers S_OK. On a border only the dragged row and column are
// recorded and the selection stays; on a cell, a header or the corner the marks are updated at
// once, without waiting for a move.
HRESULT CTableShapeTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view)) return S_FALSE;
  HRESULT result = CShapeTool::OnLButtonDown(view, at);
  if (result != S_OK) return result;
  HitResult hit;
  if (HitTestTable(drag_mapper_, at, &hit) != S_OK) return S_OK;
  EndCellEdit();
  if (hit.code == kTableHitRowBorder || hit.code == kTableHitColumnBorder) {
    drag_row_ = std::max(hit.row, 0);
    drag_column_ = std::max(hit.column, 0);
  } else {
    const uint32_t modifiers = Modifiers();
    extend_ = (modifiers & kShiftBits) ? 1 : 0;
    add_ = (modifiers & kCtrlBits) ? 1 : 0;
    // Shift leaves the current cell where it is, as the anchor of the range. Without Shift the
    // pressed cell becomes current, and a negative index, which cannot name a cell, is raised to
    // 0.
    if (!extend_) {
      current_row_ = std::max(hit.row, 0);
      current_column_ = std::max(hit.column, 0);
    }
    drag_row_ = current_row_;
    drag_column_ = current_column_;
    extension_row_ = extension_column_ = -1;
  }
  drag_code_ = hit.code;
  no_move_yet_ = 0;
  current_ = ToDocument(at);
  redraw_mode_ = kTableRedrawStart;
  if (IsSelectionCode(drag_code_)) {
    // The far corner starts at the pressed cell.
    const int32_t row = std::max(hit.row, 0), column = std::max(hit.column, 0);
    const ViewDC target(view);
    UpdateMarks(target.dc(), target.mapper(), row, column);
    // A header gesture has no far corner on the other axis, and -1 records that;
    // OnMouseMoveSelection then leaves that axis alone.
    extension_row_ = drag_code_ == kTableHitColumnHeader ? -1 : row;
    extension_column_ = drag_code_ == kTableHitRowHeader ? -1 : column;
    UpdateEditCommands();
  }
  UpdateAlignmentCommands();
  return S_OK;
}

// Follows a selection drag: the point in current_ is turned into a row and a column, and the marks
// change only when one of them differs from the recorded far corner. Border and corner drags
// answer S_FALSE, since a border drag does not select and the corner has already taken the whole
// table.
HRESULT CTableShapeTool::OnMouseMoveSelection(IOrvView* view) {
  if (!dragging_ || !IsSelectionCode(drag_code_) || drag_code_ == kTableHitCorner) return S_FALSE;
  IOrvMapper* mapper = drag_mapper_;
  int32_t row = extension_row_, column = extension_column_;
  if (drag_code_ != kTableHitColumnHeader) row = BandIndexAtPoint(mapper, current_, kTableHitRowHeader, row);
  if (drag_code_ != kTableHitRowHeader) column = BandIndexAtPoint(mapper, current_, kTableHitColumnHeader, column);
  // Moves within the same cell end here without any drawing.
  const bool moved = (drag_code_ != kTableHitColumnHeader && row != extension_row_) ||
                     (drag_code_ != kTableHitRowHeader && column != extension_column_);
  if (!moved) return S_OK;
  redraw_mode_ = extension_row_ == -1 && extension_column_ == -1 ? kTableRedrawStart : kTableRedrawRange;
  if (drag_code_ != kTableHitColumnHeader) extension_row_ = row;
  if (drag_code_ != kTableHitRowHeader) extension_column_ = column;
  const ViewDC target(view);
  UpdateMarks(target.dc(), target.mapper(), row, column);
  return S_OK;
}

// The marks were already updated during the drag, so the end only drops the Shift and Ctrl state,
// which belongs to one gesture, and sets the delete command for the final selection.
HRESULT CTableShapeTool::FinishSelection() {
  redraw_mode_ = kTableRedrawNone;
  extend_ = add_ = 0;
  UpdateDeleteCommand();
  return S_OK;
}

// A press on something already marked leaves the selection as it is; elsewhere the pressed member
// becomes the new selection. S_FALSE is returned on each path, even after the selection has
// changed. The mapper obtained here is released on the early return as well as at the end.
HRESULT CTableShapeTool::OnRButtonDown(IOrvView* view, POINT at) {
  IOrvMapper* mapper = nullptr;
  if (!view || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  HitResult hit;
  const HRESULT tested = HitTestTable(mapper, at, &hit);
  if (tested != S_OK || cell_marks_.empty()) {
    mapper->Release();
    return S_FALSE;
  }
  EndCellEdit();
  UpdateEditCommands();
  uint32_t code = hit.code;
  // A border hit counts as a hit on the header of its row or column, so pressing there selects the
  // row or column.
  if (code == kTableHitRowBorder) code = kTableHitRowHeader;
  if (code == kTableHitColumnBorder) code = kTableHitColumnHeader;
  const int32_t row = std::max(hit.row, 0), column = std::max(hit.column, 0);
  if (code != kTableHitNone && !IsMarked(row, column, code)) {
    // The old marks are erased while the arrays still describe them. UpdateMarks then runs without
    // a device context, and the new state is drawn in one go.
    EraseMarks();
    drag_code_ = code;
    current_row_ = row;
    current_column_ = column;
    redraw_mode_ = kTableRedrawStart;
    extend_ = add_ = 0;
    UpdateMarks(nullptr, nullptr, row, column);
    mapper->TransformPoints(&at, &current_, 1, nullptr, nullptr, kMapToDocument);
    DrawMarksAgain();
  }
  mapper->Release();
  return S_FALSE;
}

void CTableShapeTool::EraseMarks() {
  if (host_) host_->EraseFeedback(nullptr, this);
}

void CTableShapeTool::DrawMarksAgain() {
  if (host_) host_->DrawFeedback(nullptr, this);
}

// Moves the current cell, or with extend the far corner of the range. The marks are erased before
// the arrays change and drawn after, with no drawing between. The target must lie inside the
// table; NavigationKey checks that before calling.
void CTableShapeTool::MoveCurrentCell(bool extend, int32_t row, int32_t column) {
  if (cell_marks_.empty()) return;
  EraseMarks();
  drag_row_ = current_row_;
  drag_column_ = current_column_;
  if (extend) {
    // Without a far corner yet, the range starts as the current cell alone.
    if (extension_row_ == -1) extension_row_ = current_row_;
    if (extension_column_ == -1) extension_column_ = current_column_;
    // The far corner moves by the step asked of the current cell, which stays in place. With the
    // current row 2 and the far row 4, a target row of 3 gives 4 + (3 - 2) = 5; in a table of 5
    // rows that is outside, and the far row stays 4.
    const int32_t next_row = extension_row_ + (row - current_row_);
    const int32_t next_column = extension_column_ + (column - current_column_);
    if (row != current_row_ && next_row >= 0 && next_row < static_cast<int32_t>(Rows())) extension_row_ = next_row;
    if (column != current_column_ && next_column >= 0 && next_column < static_cast<int32_t>(Columns())) {
      extension_column_ = next_column;
    }
    // After a press on a header the keys go on extending whole rows or columns; otherwise the
    // range is made of cells.
    if (drag_code_ != kTableHitRowHeader && drag_code_ != kTableHitColumnHeader) drag_code_ = kTableHitCell;
    MarkRange(nullptr, nullptr, extension_row_, extension_column_, false);
  } else {
    current_row_ = row;
    current_column_ = column;
    extension_row_ = extension_column_ = -1;
    whole_table_ = 0;
    ResetMarks(0);
    drag_code_ = kTableHitCell;
    Cell(row, column).marked = 1;
  }
  DrawMarksAgain();
  UpdateAlignmentCommands();
}

// S_OK means the key was taken, which includes a move that is not possible at the table's edge.
// S_FALSE leaves the key to the caller.
HRESULT CTableShapeTool::NavigationKey(uint32_t key) {
  const bool extend = (Modifiers() & kShiftBits) != 0;
  const int32_t row = current_row_, column = current_column_;
  const int32_t last_row = static_cast<int32_t>(Rows()) - 1, last_column = static_cast<int32_t>(Columns()) - 1;
  const auto move = [&](bool possible, int32_t to_row, int32_t to_column) {
    if (possible) MoveCurrentCell(extend, to_row, to_column);
    return S_OK;
  };
  switch (key) {
    case kToolKeyLeft: return move(column > 0, row, column - 1);
    case kToolKeyRight: return move(column < last_column, row, column + 1);
    case kToolKeyUp: return move(row > 0, row - 1, column);
    case kToolKeyDown: return move(row < last_row, row + 1, column);
    case kToolKeyPageUp: return move(row > 0, 0, column);
    case kToolKeyPageDown: return move(row < last_row, last_row, column);
    case kToolKeyHome: return move(column > 0, row, 0);
    case kToolKeyEnd: return move(column < last_column, row, last_column);
    case kToolKeyReturn:
      // In the last row Return does nothing, with or without Shift or Ctrl, because this test
      // comes first. In the rows above, Shift or Ctrl starts editing and a plain Return moves
      // down.
      if (row >= last_row) return S_OK;
      if (Modifiers() & (kShiftBits | kCtrlBits)) {
        BeginCellEdit(false, 0);
        return S_OK;
      }
      MoveCurrentCell(false, row + 1, column);
      return S_OK;
    case kToolKeyF1 + 1: BeginCellEdit(false, 0); return S_OK;
    case kToolKeyEscape:
    case kToolKeyF1 + 2: return S_OK;
    default: return S_FALSE;
  }
}

// While a cell is being edited the keys go to the text, so the arrows do not move the current cell
// then.
HRESULT CTableShapeTool::OnKeyDown(uint32_t key) {
  if (cell_marks_.empty()) return S_FALSE;
  return Editing() ? EditingKey(key) : NavigationKey(key);
}

// The marks are erased before and drawn after the change, as in MoveCurrentCell. The current cell
// stays where it was. The redraw request is cleared at the end so that a later UpdateMarks does
// not act on it.
void CTableShapeTool::SelectAll() {
  if (cell_marks_.empty()) return;
  EraseMarks();
  drag_code_ = kTableHitCell;
  no_move_yet_ = 0;
  redraw_mode_ = kTableRedrawStart;
  whole_table_ = 1;
  ResetMarks(1);
  DrawMarksAgain();
  redraw_mode_ = kTableRedrawNone;
}

// Selection drags draw nothing here, since UpdateMarks has already put their marks on the surface;
// a second drawing in exclusive-or would remove them.
void CTableShapeTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT, POINT current) {
  if (drag_code_ == kTableHitRowBorder || drag_code_ == kTableHitColumnBorder) DrawBorderLine(dc, mapper, current);
}

// A selection needs no coordinates at its end, because its marks are already set. A border drag is
// completed from the end point, and for other hits S_FALSE is returned.
HRESULT CTableShapeTool::Finish(IOrvMapper* mapper, POINT, POINT end) {
  if (IsSelectionCode(drag_code_)) return FinishSelection();
  if (drag_code_ == kTableHitRowBorder || drag_code_ == kTableHitColumnBorder) return FinishBorderDrag(mapper, end);
  return S_FALSE;
}
