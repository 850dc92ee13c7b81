// SPDX-License-Identifier: GPL-3.0-or-later
// In-place editing of a cell's text: a cell editor over the cell's text rectangle in front of
// the table tool; the keys it passes on move the edit to a neighbouring cell or end it, and
// each edit that ends becomes the cell's text in one undo step.
#include <cstring>
#include <new>

#include "kba/table_geometry.h"
#include "kba/tool_events.h"
#include "kba/orv_mapper.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/tools/table_tool_cell_editor.h"

namespace {

// Keeps at most one cell edit running. BeginCellEdit ends the edit before it, moves the current
// cell and puts an editor over its text rectangle; EditingKey turns the keys the editor passes on
// into further calls of it or into EndCellEdit. The editor reports its text as a style id in
// edited_text_, and StoreEditedText moves that id into the record. It writes to the current cell,
// so the current row and column must not change while cell_editor_ is set.
constexpr uint32_t kShiftBits = kModifierShift | 0x10, kCtrlBits = kModifierLeftCtrl | kModifierRightCtrl;
constexpr uint32_t kStoreEditedTextEvent = 14;
constexpr uint32_t kEditFrameFlag = 0x80000000;
constexpr uint32_t kPenWidthAt = 20;
constexpr uint32_t kKeyF2 = kToolKeyF1 + 1, kKeyF3 = kToolKeyF1 + 2;

}  // namespace

// Gives 0 for a pen without a style or without data, so such a border takes no room from the text.
int32_t CTableShapeTool::PenWidth(uint32_t style) {
  const auto* data = static_cast<const uint8_t*>(style == kNoStyle ? nullptr : GetStyleData(style));
  int32_t width = 0;
  if (data) std::memcpy(&width, data + kPenWidthAt, sizeof width);
  return width;
}

HRESULT CTableShapeTool::BeginCellEdit(bool caret_at_end, uint32_t move) {
  // Has to run before the current cell moves, or the old text would land in the new cell.
  EndCellEdit();
  if (!Table() || cell_marks_.empty() || !host_) return S_FALSE;
  whole_table_ = 0;
  ResetMarks(0);
  const int32_t last_row = static_cast<int32_t>(Rows()) - 1, last_column = static_cast<int32_t>(Columns()) - 1;
  // Nothing is clamped here: a caller that asks for a step must know the neighbour exists, as
  // EditingKey checks. With 5 rows last_row is 4, so Page Down goes from row 1 straight to row 4.
  switch (move) {
    case 2:
    case kToolKeyDown: ++current_row_; break;
    case kToolKeyPageUp: current_row_ = 0; break;
    case kToolKeyPageDown: current_row_ = last_row; break;
    case kToolKeyHome: current_column_ = 0; break;
    case kToolKeyEnd: current_column_ = last_column; break;
    case kToolKeyLeft: --current_column_; break;
    case kToolKeyRight: ++current_column_; break;
    case kToolKeyUp: --current_row_; break;
    default: break;
  }
  const uint32_t r = static_cast<uint32_t>(current_row_), c = static_cast<uint32_t>(current_column_);
  Cell(r, c).marked = 1;
  const tagTABLECELL_RT& cell = TableCell(Table(), r, c);
  TableCellTextFrame frame{};
  // Only bits 4 to 7 of the cell's flags go to the frame: 0x123 would pass on 0x20.
  frame.flags = (cell.flags & 0xF0) | kEditFrameFlag;
  edited_text_ = static_cast<int32_t>(cell.text);
  POINT corners[4];
  if (GetTableRect(nullptr, Table(), Frame(), current_row_, current_column_, current_row_, current_column_,
                   kTableRectCells, corners) != 0) {
    edited_text_ = -1;
    return S_FALSE;
  }
  double row_margin = 0, column_margin = 0;
  GetEditCorect(Table(), Frame(), &row_margin, &column_margin);
  // Widths in the order left, top, right, bottom. A cell stores only its right and bottom pens, so
  // the other two come from the neighbours or, at the table's edge, from the row or column: cell
  // (2,0) uses row 2's pen and the bottom of cell (1,0).
  const int32_t borders[4] = {
      PenWidth(c > 0 ? TableCell(Table(), r, c - 1).right : TableRow(Table(), r).pen),
      PenWidth(r > 0 ? TableCell(Table(), r - 1, c).bottom : TableColumn(Table(), c).pen),
      PenWidth(cell.right), PenWidth(cell.bottom)};
  POINT text[4];
  GetEditRECT(corners, borders, row_margin, column_margin, text);
  // Corner 2 is left out because the editor works it out from these three.
  frame.origin = text[0];
  frame.x_end = text[1];
  frame.y_end = text[3];
  auto* editor = new (std::nothrow) CTableCellEditTool(&edit_slot_, frame, &edited_text_, caret_at_end);
  if (!editor) {
    edited_text_ = -1;
    return S_OK;
  }
  // The tool's own reference, given back in EndCellEdit or on the failure path below.
  editor->AddRef();
  tagORVTOOLPOSITION* place = nullptr;
  host_->FindTool(this, &place);
  const HRESULT added = host_->AddTool(editor, nullptr, nullptr, place, 0, &edit_slot_);
  // Only S_OK counts as started. Forget comes first so that the dying editor does not write into
  // the tool's fields, and S_FALSE is turned into E_FAIL for the caller.
  if (added != S_OK) {
    editor->Forget();
    if (added == S_FALSE) host_->RemoveTool(editor);
    editor->Release();
    edit_slot_ = nullptr;
    edited_text_ = -1;
    return FAILED(added) ? added : E_FAIL;
  }
  cell_editor_ = editor;
  return S_OK;
}

bool CTableShapeTool::StoreEditedText(bool ask) {
  if (!cell_editor_) return false;
  if (ask) KvdToolSendEvent(host_, this, kStoreEditedTextEvent, nullptr);
  if (edited_text_ == -1 || !Table()) return false;
  uint32_t& text = TableCell(Table(), current_row_, current_column_).text;
  // An unchanged id reports false, which keeps OnEvent14 from writing the record back.
  if (text == static_cast<uint32_t>(edited_text_)) return false;
  SetStyleRef(text, static_cast<uint32_t>(edited_text_));
  return true;
}

void CTableShapeTool::EndCellEdit() {
  if (!cell_editor_) return;
  // The editor answers through the shared style id, so it must be asked before Forget cuts that
  // link.
  StoreEditedText(true);
  CTableCellEditTool* editor = cell_editor_;
  // Cleared before the host is called, so that a nested EndCellEdit returns at its first test.
  cell_editor_ = nullptr;
  editor->Forget();
  if (host_) host_->RemoveTool(editor);
  editor->Release();
  edit_slot_ = nullptr;
  edited_text_ = -1;
  CommitStep(kUndoTableCellText);
}

void CTableShapeTool::OnEvent14() {
  // The document asks its tools for their pending work whenever it is about to read itself,
  // even at each check whether a paste is possible: only a text that changed is written back,
  // since every write redraws the view.
  if (StoreEditedText(false)) CommitRecord();
}

void CTableShapeTool::OnCancelTransient() {
  EndCellEdit();
  CShapeTool::OnCancelTransient();
}

HRESULT CTableShapeTool::OnLButtonDblClk(IOrvView* view, POINT at) {
  IOrvMapper* mapper = nullptr;
  if (view != active_view_ || !ShowsObjectPage(view) || !Table() || FAILED(view->GetDefaultMapper(&mapper)) ||
      !mapper) {
    return S_FALSE;
  }
  POINT band[8], pixels[8], far = Frame()[2];
  BandPoints(mapper, band);
  mapper->TransformPoints(band, pixels, 8, nullptr, nullptr, 0);
  mapper->TransformPoints(&far, &far, 1, nullptr, nullptr, 0);
  mapper->Release();
  // The table's body is bounded by three inner points of the band and the frame's far corner, all
  // turned into view points like the mouse position; a double click on the header band is passed
  // on.
  if (!IsInside4P(far, pixels[2], pixels[3], pixels[4], at)) return S_FALSE;
  // Move 0 edits the current cell as it stands; the click point does not choose one here.
  BeginCellEdit(true, 0);
  return S_OK;
}

HRESULT CTableShapeTool::EditingKey(uint32_t key) {
  const int32_t last_row = static_cast<int32_t>(Rows()) - 1, last_column = static_cast<int32_t>(Columns()) - 1;
  // A key at the table's edge is still consumed and the edit goes on: with 3 rows, Down in row 2
  // does nothing. Moves towards the start put the caret at the text's end, moves towards the end
  // leave it at the beginning.
  const auto move = [&](bool possible, bool caret_at_end) {
    if (possible) BeginCellEdit(caret_at_end, key);
    return S_OK;
  };
  switch (key) {
    case kToolKeyLeft: return move(current_column_ > 0, true);
    case kToolKeyRight: return move(current_column_ < last_column, false);
    case kToolKeyUp: return move(current_row_ > 0, true);
    case kToolKeyDown: return move(current_row_ < last_row, false);
    case kToolKeyPageUp: return move(current_row_ > 0, true);
    case kToolKeyPageDown: return move(current_row_ < last_row, false);
    case kToolKeyHome: return move(current_column_ > 0, true);
    case kToolKeyEnd: return move(current_column_ < last_column, false);
    case kToolKeyReturn: {
      const uint32_t modifiers = Modifiers();
      // Shift is tested first, so Enter with Shift and Ctrl together goes up. Unlike the arrow
      // keys, Enter at the edge returns S_FALSE and is passed on.
      if (modifiers & kShiftBits) {
        if (current_row_ == 0) return S_FALSE;
        BeginCellEdit(false, kToolKeyUp);
      } else if (modifiers & kCtrlBits) {
        if (current_row_ == last_row) return S_FALSE;
        BeginCellEdit(false, kToolKeyDown);
      } else {
        BeginCellEdit(false, 0);
      }
      return S_OK;
    }
    case kToolKeyEscape:
    case kKeyF3: EndCellEdit(); return S_OK;
    case kKeyF2: return S_OK;
    default: return S_FALSE;
  }
}
