// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool's commands: the tool panel's table and text formatting and its size and
// insert dialogs, the view panel's editing commands, the check and enable states the tool keeps,
// and the formatting of the selected cells (vertical alignment, fill, borders and the texts'
// attributes). Every change is one undo step; a command that finds nothing to change records
// none.
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tools/table_tool.h"

#include "kba/vector/objects/table_block.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/tools/base_create_tool.h"

namespace {

// Tool-panel items.
enum : uint32_t {
  kFaceItem = 51,
  kSizeItem = 53,
  kBoldItem = 54,
  kStrikeoutItem = 57,
  kFirstAlignItem = 59,
  kLastAlignItem = 63,
  kSizeDialogCommand = 79,
  kInsertCommand = 80,
  kDeleteCommand = 81,
  kAlignTopItem = 82,
  kAlignCentreItem = 83,
  kAlignBottomItem = 84,
  kLeftBorderItem = 85,
  kTopBorderItem = 86,
  kRightBorderItem = 87,
  kBottomBorderItem = 88,
  kInnerBorderItem = 89,
  kTextSwitchItem = 90,
  kLineSpacingItem = 136,
};
// View-panel items.
enum : uint32_t { kSelectAllItem = 15, kClearItem = 17, kCopyItem = 39, kCutItem = 40, kPasteItem = 41 };
// Indexed by the item number minus 59, so items 59 to 63 set the alignment codes 0, 1, 3, 2 and 4;
// item 61, for example, has index 2 and sets 3.
constexpr uint32_t kAlignments[] = {0, 1, 3, 2, 4};
// Sides for SetBorderSide, whose default branch handles the right side; that is why the right has
// no constant here.
constexpr uint32_t kSideBottom = 1, kSideTop = 2, kSideLeft = 4;
constexpr uint32_t kVerticalMask = 0xF0;
constexpr uint32_t kTicked = 1;

}  // namespace

// Manager and group tell which panel sent the command. A cell edit is ended before a tool-panel
// command runs, so the command does not work on a cell that is still being typed in. S_FALSE from
// DocumentCommand or ViewCommand means the command is not one of theirs, and it then goes on to
// the base class.
HRESULT CTableShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                     uint32_t command) {
  if (ToolPanel().Is(manager, group)) {
    EndCellEdit();
    if (DocumentCommand(command) == S_OK) return S_OK;
  } else if (active_view_ && CommandGroup::OfView(active_view_).Is(manager, group)) {
    if (ViewCommand(command) == S_OK) return S_OK;
  }
  return CShapeTool::OnUICommand(context, view, manager, group, command);
}

HRESULT CTableShapeTool::DocumentCommand(uint32_t command) {
  // An undo step is committed only after S_OK; S_FALSE and failures record none. The answer is
  // S_OK either way, so a command known here does not go on to the base class.
  const auto commit_if = [this](HRESULT done, uint32_t name) {
    if (done == S_OK) CommitStep(name);
    return S_OK;
  };
  switch (command) {
    // These items are taken without changing the table. The border and text items are switches:
    // SetCellBorders and SetCellFill read their checked state later, when a style is picked.
    case 50:
    case 58:
    case kLeftBorderItem:
    case kTopBorderItem:
    case kRightBorderItem:
    case kBottomBorderItem:
    case kInnerBorderItem:
    case kTextSwitchItem: return S_OK;
    case kFaceItem:
    case kSizeItem:
    case kLineSpacingItem: return commit_if(ApplyTextAttribute(command), 0);
    case kSizeDialogCommand: return commit_if(SizeDialog(), kUndoTableSizes);
    case kInsertCommand: return commit_if(InsertDialog(), kUndoTableRowsColumns);
    case kDeleteCommand: return commit_if(DeleteRowsColumns(), kUndoTableRowsColumns);
    case kAlignTopItem: return commit_if(SetCellVerticalAlignment(0x00), kUndoTableAlignTop);
    case kAlignCentreItem: return commit_if(SetCellVerticalAlignment(0x10), kUndoTableAlignCentre);
    case kAlignBottomItem: return commit_if(SetCellVerticalAlignment(0x20), kUndoTableAlignBottom);
    case 114:
    case 119:
    case 115:
    case 118: {
      // Items 114 and 119 bring a fill, 115 and 118 a pen. The undo scope is opened before the
      // cells are touched, and the record is committed while the scope is still alive.
      const bool fill = command == 114 || command == 119;
      const UndoStepScope step(document_, kUndoTableStyle);
      const uint32_t style = GetCurrentStyleId(fill ? kCurrentFillQuery : kCurrentPenQuery);
      if (fill) {
        SetCellFill(style);
      } else {
        SetCellBorders(style);
      }
      CommitRecord();
      return S_OK;
    }
    default:
      // ApplyTextAttribute indexes kAlignments with the command and has no range check of its own,
      // so the limits here are what keep the index between 0 and 4.
      if ((command >= kBoldItem && command <= kStrikeoutItem) ||
          (command >= kFirstAlignItem && command <= kLastAlignItem)) {
        return commit_if(ApplyTextAttribute(command), 0);
      }
      return S_FALSE;
  }
}

HRESULT CTableShapeTool::ViewCommand(uint32_t command) {
  switch (command) {
    case kSelectAllItem: SelectAll(); return S_OK;
    case kClearItem:
      if (ClearCellTexts() == S_OK) CommitStep(kUndoTableClear);
      return S_OK;
    // Copying leaves the table as it is and commits no step. Cutting is the same call with true,
    // and it commits once that returns S_OK.
    case kCopyItem: CopyCells(false); return S_OK;
    case kCutItem:
      if (CopyCells(true) == S_OK) CommitStep(kUndoTableCut);
      return S_OK;
    case kPasteItem:
      if (PasteCells(false) == S_OK) CommitStep(kUndoTablePaste);
      return S_OK;
    default: return S_FALSE;
  }
}

// The codes are 0x00 for top, 0x10 for centre and 0x20 for bottom, which UpdateAlignmentCommands
// reads back through kVerticalMask. S_OK means that at least one cell is selected, even if it had
// this alignment already; S_FALSE keeps the caller from committing an empty step.
HRESULT CTableShapeTool::SetCellVerticalAlignment(uint32_t code) {
  HRESULT result = S_FALSE;
  for (uint32_t r = 0; r < Rows(); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      if (!Cell(r, c).Selected()) continue;
      TableCell(Table(), r, c).flags = code;
      result = S_OK;
    }
  }
  return result;
}

// The ticks follow the current cell, not the whole selection. Code i * 0x10 belongs to items[i]:
// 0x10 ticks the centre item and clears the other two. A code above 0x20 has no item, and the
// ticks then stay as they were.
void CTableShapeTool::UpdateAlignmentCommands() {
  if (!Table() || cell_marks_.empty()) return;
  const uint32_t code = TableCell(Table(), current_row_, current_column_).flags & kVerticalMask;
  const uint32_t items[] = {kAlignTopItem, kAlignCentreItem, kAlignBottomItem};
  if (code > 0x20) return;
  const CommandGroup panel = ToolPanel();
  for (uint32_t i = 0; i < 3; ++i) panel.SetBits(items[i], kTicked, code == i * 0x10, true);
}

// Deleting is enabled while at least one row and at least one column are unselected. If all rows
// are selected, or the mark arrays are empty, some_free gives false and the item is disabled.
void CTableShapeTool::UpdateDeleteCommand() {
  const auto some_free = [](const std::vector<MarkPair>& marks) {
    for (const MarkPair& pair : marks) {
      if (!pair.Selected()) return true;
    }
    return false;
  };
  ToolPanel().SetBits(kDeleteCommand, kUIStateEnabled, some_free(row_marks_) && some_free(column_marks_), true);
}

// The text switch chooses the target: when it is checked the fill goes to the texts of the
// selected cells and the cells keep theirs, otherwise it is the other way round.
void CTableShapeTool::SetCellFill(uint32_t style) {
  if (cell_marks_.empty() || !Table()) return;
  if (ToolPanel().Checked(kTextSwitchItem)) {
    SetTextFillAndPen(kNoStyle, false, style, true);
  } else {
    for (uint32_t r = 0; r < Rows(); ++r) {
      for (uint32_t c = 0; c < Columns(); ++c) {
        if (Cell(r, c).Selected()) SetStyleRef(TableCell(Table(), r, c).fill, style);
      }
    }
  }
  UseStyle(style, false);
}

// A cell stores its right and bottom borders, so the line between two neighbours belongs to the
// left or the upper one. With (0,0), (0,1) and (1,1) selected, the right border of (0,0) and the
// bottom border of (0,1) are set, and the outline of the selection is left alone.
void CTableShapeTool::SetInnerBorders(uint32_t style) {
  for (uint32_t r = 0; r < Rows(); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      if (!Cell(r, c).Selected()) continue;
      if (c > 0 && Cell(r, c - 1).Selected()) SetStyleRef(TableCell(Table(), r, c - 1).right, style);
      if (r > 0 && Cell(r - 1, c).Selected()) SetStyleRef(TableCell(Table(), r - 1, c).bottom, style);
    }
  }
}

// Styles one side of the selection's outline: a cell takes part if its neighbour on that side is
// absent or unselected. A top or left line is stored in the neighbour above or to the left, and at
// the table's edge in the pen of the column or the row.
void CTableShapeTool::SetBorderSide(uint32_t style, uint32_t side) {
  // For an empty table these wrap around, but the loops below then do nothing and the values are
  // not used.
  const uint32_t last_row = Rows() - 1, last_column = Columns() - 1;
  for (uint32_t r = 0; r < Rows(); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      if (!Cell(r, c).Selected()) continue;
      switch (side) {
        case kSideBottom:
          // The edge test must stand first, because in the last row Cell(r + 1, c) would ask for a
          // mark outside the table.
          if (r == last_row || !Cell(r + 1, c).Selected()) SetStyleRef(TableCell(Table(), r, c).bottom, style);
          break;
        case kSideTop:
          if (r == 0) {
            SetStyleRef(TableColumn(Table(), c).pen, style);
          } else if (!Cell(r - 1, c).Selected()) {
            SetStyleRef(TableCell(Table(), r - 1, c).bottom, style);
          }
          break;
        case kSideLeft:
          if (c == 0) {
            SetStyleRef(TableRow(Table(), r).pen, style);
          } else if (!Cell(r, c - 1).Selected()) {
            SetStyleRef(TableCell(Table(), r, c - 1).right, style);
          }
          break;
        default:
          if (c == last_column || !Cell(r, c + 1).Selected()) SetStyleRef(TableCell(Table(), r, c).right, style);
      }
    }
  }
}

// The switches are independent, so one picked pen can style several sides, the inner lines and the
// outline of the texts in a single step. A side that is not checked keeps its border.
void CTableShapeTool::SetCellBorders(uint32_t style) {
  if (cell_marks_.empty() || !Table()) return;
  const CommandGroup panel = ToolPanel();
  if (panel.Checked(kInnerBorderItem)) SetInnerBorders(style);
  if (panel.Checked(kLeftBorderItem)) SetBorderSide(style, kSideLeft);
  if (panel.Checked(kTopBorderItem)) SetBorderSide(style, kSideTop);
  if (panel.Checked(kBottomBorderItem)) SetBorderSide(style, kSideBottom);
  if (panel.Checked(kRightBorderItem)) SetBorderSide(style, 8);
  if (panel.Checked(kTextSwitchItem)) SetTextFillAndPen(style, true, kNoStyle, false);
  UseStyle(style, false);
}

// Texts are changed through a copy: EditStyle opens one, the change is applied to it, a second
// EditStyle finishes it, and the resulting id replaces the one in the cell. The result stays
// S_FALSE when no selected cell has a text, so that commit_if records nothing; otherwise it is
// that of the last EditStyle call.
template <typename Change>
HRESULT CTableShapeTool::EditSelectedTexts(Change change) {
  IOrvStyleManager* styles = Styles();
  if (!styles || !Table()) return E_UNEXPECTED;
  HRESULT result = S_FALSE;
  for (uint32_t r = 0; r < Rows() && SUCCEEDED(result); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      // A reference into the table block, so that storing the finished id below updates the cell
      // itself.
      uint32_t& text = TableCell(Table(), r, c).text;
      if (!Cell(r, c).Selected() || text == kNoStyle) continue;
      uint32_t copy = kNoStyle, finished = kNoStyle;
      result = styles->EditStyle(text, &copy, nullptr, 1);
      void* object = nullptr;
      if (SUCCEEDED(result) && SUCCEEDED(styles->GetStyle(copy, &object, IID_IOrvTextStyle)) && object) {
        change(*static_cast<IOrvTextStyle*>(object));
        static_cast<IOrvTextStyle*>(object)->Release();
      }
      // The copy is finished even if GetStyle gave no object and nothing was changed in it.
      if (SUCCEEDED(result)) result = styles->EditStyle(copy, &finished, nullptr, 0);
      // This leaves the row, and the outer loop's test of the result then ends the walk; the cell
      // keeps its old id.
      if (FAILED(result)) break;
      text = finished;
    }
  }
  styles->Release();
  return result;
}

// The two flags say which attribute is written, so callers pass kNoStyle for the one they leave
// alone.
HRESULT CTableShapeTool::SetTextFillAndPen(uint32_t pen, bool set_pen, uint32_t fill, bool set_fill) {
  return EditSelectedTexts([&](IOrvTextStyle& text) {
    if (set_fill) text.SetFillStyle(fill);
    if (set_pen) text.SetOutlineStyle(pen);
  });
}

HRESULT CTableShapeTool::ApplyTextAttribute(uint32_t command) {
  const CommandGroup panel = ToolPanel();
  return EditSelectedTexts([&](IOrvTextStyle& text) {
    // The attribute is on if the lowest state bit is set and the next one is clear; a state with
    // both bits set counts as off.
    const bool on = (panel.State(command) & 3) == 1;
    switch (command) {
      case kFaceItem: text.SetFaceByIndex(panel.Query<uint32_t>(command)); break;
      case kSizeItem: text.SetFontSize(panel.Query<float>(command)); break;
      case kBoldItem: text.SetBold(on); break;
      case kBoldItem + 1: text.SetItalic(on); break;
      case kBoldItem + 2: text.SetUnderline(on); break;
      case kStrikeoutItem: text.SetStrikeout(on); break;
      case kLineSpacingItem: panel.Query<float>(command); break;
      default: text.SetAlignment(kAlignments[command - kFirstAlignItem]);
    }
  });
}

// The cell does not go back to kNoStyle: the emptied copy takes the place of its text.
HRESULT CTableShapeTool::ClearCellTexts() {
  EditSelectedTexts([](IOrvTextStyle& text) { text.SetEmpty(); });
  return S_OK;
}

// Copy, cut and paste are shown from here until OnViewDeactivate hides them. Copy and cut start
// enabled and are adjusted by UpdateEditCommands after a press; paste has its own test.
void CTableShapeTool::OnViewActivate(IOrvView* view) {
  CShapeTool::OnViewActivate(view);
  const CommandGroup view_panel = CommandGroup::OfView(view);
  for (uint32_t item : {kCopyItem, kCutItem, kPasteItem}) view_panel.SetBits(item, kUIStateShown, true, false);
  view_panel.SetBits(kCopyItem, kUIStateEnabled, true, true);
  view_panel.SetBits(kCutItem, kUIStateEnabled, true, true);
  UpdatePasteCommand();
}

void CTableShapeTool::OnViewDeactivate(IOrvView* view) {
  CShapeTool::OnViewDeactivate(view);
  const CommandGroup view_panel = CommandGroup::OfView(view);
  for (uint32_t item : {kCopyItem, kCutItem, kPasteItem}) view_panel.SetBits(item, kUIStateShown, false, false);
  OnEvent14();
}
