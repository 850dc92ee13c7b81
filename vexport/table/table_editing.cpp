// SPDX-License-Identifier: GPL-3.0-or-later
// A table's edit mode: the current cell moved by keys, the in-place rich-edit editor opened by
// typing, F2 or a double click and committed into the cell, and the two selection sets.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/ui/keys.h"
#include "platform/ui/richedit.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "vexport/model/document.h"
#include "vexport/model/progress.h"
#include "vexport/model/text_style.h"
#include "vexport/table/table.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Runs the editing state of a table from BeginEdit to CloseEditMode. OnKeyDown and OnChar move
// current_ or open the editor through StartEditing, and CommitEditor or MoveCurrentCell carries
// the editor's text back into a cell. editor_active_ tells that the editor is open on a cell,
// while text_mode_ tells that arrows and Delete belong to the text and not to the table. Text has
// to be committed before current_ changes or the editor window is destroyed; otherwise it would
// reach the wrong cell or be lost.
constexpr UINT kKeyEnter = 13, kKeyDelete = 46, kKeyF2 = 113;

LPARAM TextParameter(const char* text) { return reinterpret_cast<LPARAM>(text); }

// Tells the table in edit mode of its mapper's changes.
class CTableMapperNotify : public view::CMapperNotify {
 public:
  explicit CTableMapperNotify(CTable* table) : table_(table) {}
  void OnViewChanged() override {
    view::CMapperNotify::OnViewChanged();
    Changed();
  }
  void OnOriginChanged(const POINT* old_origin, const POINT* new_origin) override {
    view::CMapperNotify::OnOriginChanged(old_origin, new_origin);
    Changed();
  }

 private:
  // The editor is placed in pixels, so a change of view leaves it in the wrong place. It is
  // committed and hidden instead of being moved along.
  void Changed() {
    table_->LayoutBands(table_->EditMapper());
    table_->CommitEditor(table_->CurrentCell());
  }

  CTable* table_;
};

}  // namespace

void CTable::BeginEdit(HWND window, view::CMapper* mapper) {
  edit_mode_ = 1;
  InvalidateBounds();
  // The library's window class is the platform's own, registered with its standard controls.
  if (rich_edit_ == nullptr && (rich_edit_ = LoadLibraryA("RICHED32.DLL")) != nullptr)
    kp::ui::RegisterStandardControlClasses();
  LayoutBands(mapper);
  text_mode_ = 0;
  view_window_ = window;
  // The device context is held for the whole of the edit mode and given back in CloseEditMode.
  view_dc_ = GetDC(window);
  mapper_ = mapper;
  // The mapper is held while the table listens to it, so that it is there to leave even when
  // the view let it go first.
  notifying_mapper_ = mapper;
  notifying_mapper_->AddRef();
  mapper_notify_ = new CTableMapperNotify(this);
  mapper->AddMapperNotify(mapper_notify_);
  UpdateStatus();
}

void CTable::UpdateStatus() {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  IOrvaneStatusCtrl* status = document != nullptr ? document->GetStatusCtrl() : nullptr;
  if (status != nullptr) {
    // Indices count from 0 and the display from 1, so index 2 is shown as 3. A 0 means that there
    // is no current cell.
    const int32_t column = current_ != nullptr ? current_->index + 1 : 0;
    const int32_t row = current_ != nullptr ? current_->row->index + 1 : 0;
    const std::string text = " dx:  " + std::to_string(column) + "  dy:  " + std::to_string(row);
    status->SetPaneText(2, text.c_str());
  }
  SyncTextAttributes();
}

void CTable::EndEdit() {
  if (edit_mode_ == 0) return;
  // The commit reads the text from the editor window, so it has to come before CloseEditMode
  // destroys that window.
  CommitEditor(mapper_ != nullptr ? current_ : nullptr);
  CloseEditMode();
}

// This drops whatever text the editor still holds; EndEdit is the way out that keeps it. A second
// call does nothing, because edit_mode_ is already 0.
void CTable::CloseEditMode() {
  if (edit_mode_ == 0) return;
  // The notification leaves the mapper's chain here, so that a table destroyed in edit mode
  // is not told of the mapper's changes any more.
  if (mapper_notify_ != nullptr) {
    notifying_mapper_->RemoveMapperNotify(mapper_notify_);
    mapper_notify_->Release();
    notifying_mapper_->Release();
  }
  mapper_notify_ = nullptr;
  notifying_mapper_ = nullptr;
  if (editor_active_ != 0) ShowWindow(editor_, SW_HIDE);
  edit_mode_ = 0;
  InvalidateBounds();
  if (editor_ != nullptr) DestroyWindow(editor_);
  editor_ = nullptr;
  editor_active_ = 0;
  text_mode_ = 0;
  mapper_ = nullptr;
  // ReleaseDC needs the window the context came from, so view_window_ is cleared only afterwards.
  if (view_dc_ != nullptr) ReleaseDC(view_window_, view_dc_);
  view_dc_ = nullptr;
  view_window_ = nullptr;
  if (rich_edit_ != nullptr) FreeLibrary(rich_edit_);
  rich_edit_ = nullptr;
}

// The first cell of the first row becomes current when none is set. The result is null only if the
// table has no row or that row has no cell.
CCell* CTable::Current() {
  if (current_ == nullptr && FirstRow() != nullptr) current_ = FirstRow()->FirstCell();
  return current_;
}

// A cell is in one set at most: it leaves the other set before it is added here, and a cell
// already flagged for this set is not added twice.
void CTable::Join(TableSet& set, CCell* cell) {
  if (cell == nullptr || cell->*set.Flag() != 0) return;
  TableSet& other = &set == &selected_ ? extending_ : selected_;
  other.Leave(cell, other.cells);
  set.cells.Append(cell);
  cell->*set.Flag() = 1;
}

bool CTable::HasSelection() const {
  for (const TableSet* set : {&selected_, &extending_})
    if (!set->cells.Empty() || !set->rows.Empty() || !set->columns.Empty()) return true;
  return false;
}

void CTable::ClearSelection(TableSet& set) {
  for (CTList* list : {&set.cells, &set.rows, &set.columns}) {
    while (C_T* part = list->Head()) set.Leave(part, *list);
  }
}

void CTable::MergeExtending() {
  for (CTList* list : {&extending_.cells, &extending_.rows, &extending_.columns}) {
    CTList& into = list == &extending_.cells ? selected_.cells : list == &extending_.rows ? selected_.rows : selected_.columns;
    while (C_T* part = list->Head()) {
      // The part leaves the extending set before it is appended to the matching selected list, so
      // it is not in both at once.
      extending_.Leave(part, *list);
      into.Append(part);
      part->selected = 1;
    }
  }
}

void CTable::ClearSelectedTexts() {
  for (TableSet* set : {&selected_, &extending_})
    for (C_T* part = set->cells.Head(); part != nullptr; part = set->cells.Next(part)) static_cast<CCell*>(part)->SetText("");
}

// Reading selects the whole text and leaves it selected. CommitEditor relies on this when it
// empties the editor with a single replace.
std::string CTable::EditorText() {
  const LRESULT length = SendMessageA(editor_, WM_GETTEXTLENGTH, 0, 0);
  CHARRANGE all{0, -1};
  SendMessageA(editor_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  std::vector<char> buffer(static_cast<size_t>(length) + 5, '\0');
  SendMessageA(editor_, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

void CTable::ReplaceEditorText(const std::string& text) {
  CHARRANGE all{0, -1};
  SendMessageA(editor_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendMessageA(editor_, EM_REPLACESEL, TRUE, TextParameter(text.c_str()));
}

void CTable::MakeCharFormat(int32_t style, CHARFORMATA* format) {
  *format = CHARFORMATA{};
  format->cbSize = sizeof(CHARFORMATA);
  format->dwMask = 0xE800000F;
  CTextStyle* text_style = StyleOf(style);
  // Without a style or a mapper the format stays zeroed apart from its size and mask.
  if (text_style == nullptr || mapper_ == nullptr) return;
  const LOGFONTA& font = text_style->LogFont();
  format->dwEffects = (font.lfWeight > 499 ? CFE_BOLD : 0) | (font.lfItalic != 0 ? CFE_ITALIC : 0) |
                      (font.lfUnderline != 0 ? CFE_UNDERLINE : 0) | (font.lfStrikeOut != 0 ? CFE_STRIKEOUT : 0);
  // yHeight is in twentieths of a point, so a line of 20 pixels gives 280, which is 14 points.
  format->yHeight = GetLineHeight(text_style, mapper_) * 14;
  format->crTextColor = text_style->Color().GetRGB(1);
  format->bCharSet = font.lfCharSet;
  format->bPitchAndFamily = font.lfPitchAndFamily;
  // One byte less than the field is copied; the last one is still 0 from the clearing above and
  // ends the name.
  std::memcpy(format->szFaceName, font.lfFaceName, sizeof format->szFaceName - 1);
}

void CTable::FormatEditorText(int32_t style) {
  CHARFORMATA format;
  MakeCharFormat(style, &format);
  CHARRANGE all{0, -1};
  SendMessageA(editor_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendMessageA(editor_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  // The caret is put behind the text, so typing continues at its end: a text of 5 characters gives
  // the range 5 to 5.
  const LONG end = static_cast<LONG>(SendMessageA(editor_, WM_GETTEXTLENGTH, 0, 0));
  CHARRANGE caret{end, end};
  SendMessageA(editor_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
}

void CTable::ApplyEditorFormat(int32_t style) {
  if (editor_ == nullptr) return;
  ShowWindow(editor_, SW_HIDE);
  FormatEditorText(style);
  ShowWindow(editor_, SW_SHOW);
}

void CTable::StartEditing(CCell* cell) {
  CCell* target = cell != nullptr ? cell : (FirstRow() != nullptr ? FirstRow()->FirstCell() : nullptr);
  if (target == nullptr) return;
  // An existing editor window is used again, hidden and emptied, so that the previous cell's text
  // does not show in the new cell.
  if (editor_ != nullptr) {
    ShowWindow(editor_, SW_HIDE);
    ReplaceEditorText("");
  } else {
    editor_ = CreateWindowExW(WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, view_window_,
                              nullptr, nullptr, nullptr);
    // On failure editor_active_ is still 0, so nothing is committed later. OnChar checks editor_
    // for the same reason.
    if (editor_ == nullptr) return;
    SendMessageA(editor_, EM_SETEVENTMASK, 0, static_cast<LPARAM>(0xFFFFFFFF));
  }
  ShowWindow(editor_, SW_HIDE);
  Join(extending_, target);
  // current_ has to be set before UpdateEditor, which takes the editor's position from it.
  current_ = target;
  UpdateEditor(-1);
  // The old text is loaded only in text mode, after F2 or a double click. An editor opened by
  // typing starts empty, so the new text replaces the old one.
  if (text_mode_ != 0 && target->text.has_value()) SendMessageA(editor_, EM_REPLACESEL, TRUE, TextParameter(target->text->c_str()));
  FormatEditorText(target->text_style);
  SendMessageA(editor_, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(target->fill != nullptr ? target->fill->GetRGB(1) : 0xFFFFFF));
  ShowWindow(editor_, SW_SHOW);
  editor_active_ = 1;
  SetFocus(editor_);
  UpdateStatus();
}

void CTable::UpdateEditor(int32_t) {
  if (editor_ == nullptr || current_ == nullptr || mapper_ == nullptr) return;
  const RECT r = current_->GetRect();
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}}, pixels[2] = {};
  mapper_->DBtoVWArray(corners, 2, pixels, 0, 0, 0, 0);
  // The editor covers the cell and a pixel or so around it: a cell from 100 to 180 gives a left
  // edge of 99 and a width of 83.
  MoveWindow(editor_, pixels[0].x - 1, pixels[0].y - 1, pixels[1].x - pixels[0].x + 3, pixels[1].y - pixels[0].y + 3,
             TRUE);
  ShowWindow(editor_, SW_SHOW);
  SetFocus(editor_);
}

// The text goes into current_ whatever cell is passed, so callers must commit before they change
// current_. Without an active editor nothing happens.
void CTable::CommitEditor(CCell*) {
  if (current_ == nullptr || editor_active_ == 0) return;
  ShowWindow(editor_, SW_HIDE);
  current_->SetText(EditorText().c_str());
  SendMessageA(editor_, EM_REPLACESEL, TRUE, TextParameter(""));
  editor_active_ = 0;
  text_mode_ = 0;
}

void CTable::MoveCurrentCell(CCell* next, CCell* previous) {
  // The text is saved into the cell being left, before current_ moves on to the next one.
  if (editor_active_ != 0 && previous != nullptr) {
    ShowWindow(editor_, SW_HIDE);
    previous->SetText(EditorText().c_str());
    ReplaceEditorText("");
    text_mode_ = 0;
  }
  ClearSelection(selected_);
  ClearSelection(extending_);
  Join(extending_, next);
  current_ = next;
  if (previous != nullptr) previous->frame_drawn = 0;
  editor_active_ = 0;
  anchor_ = next;
  UpdateStatus();
}

void CTable::OnKeyDown(UINT key) {
  CCell* current = Current();
  if (current == nullptr) return;
  switch (key) {
    case kKeyEnter:
      text_mode_ = 0;
      CommitEditor(current);
      // On the last row Enter still commits the text, but the current cell stays where it is.
      if (current->down == nullptr) return;
      ClearSelection(selected_);
      ClearSelection(extending_);
      current_ = current->down;
      Join(extending_, current_);
      anchor_ = current_;
      UpdateStatus();
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      CCell* next = key == VK_LEFT ? current->Left() : key == VK_RIGHT ? current->Right() : key == VK_UP ? current->up : current->down;
      // In text mode the arrows are left to the open editor. When it was opened by typing, an
      // arrow commits the text and moves to the neighbour.
      if (next == nullptr || (text_mode_ != 0 && editor_active_ != 0)) return;
      MoveCurrentCell(next, current);
      return;
    }
    case kKeyDelete:
      // While text is being edited, Delete must not clear the selected cells.
      if (editor_active_ != 0 && text_mode_ != 0) return UpdateEditor(kKeyDelete);
      CommitEditor(current);
      ClearSelectedTexts();
      return;
    case kKeyF2:
      if (text_mode_ != 0) return;
      text_mode_ = 1;
      // If typing has already opened the editor, F2 only switches to text mode. The text typed so
      // far stays.
      if (editor_active_ != 0) return;
      ClearSelection(selected_);
      ClearSelection(extending_);
      StartEditing(current);
      anchor_ = current;
      return;
    default:
      return;
  }
}

void CTable::OnChar(UINT character, LPARAM key_data) {
  // Enter is handled in OnKeyDown, and without this test it would open the editor again in the
  // cell below.
  if (character == kKeyEnter || editor_active_ != 0) return;
  CCell* current = Current();
  if (current == nullptr) return;
  ClearSelection(selected_);
  ClearSelection(extending_);
  anchor_ = current;
  StartEditing(current);
  // The character that opened the editor was sent to the table, so it is passed on here; otherwise
  // the first letter typed would be missing.
  if (editor_ != nullptr) SendMessageW(editor_, WM_CHAR, character, key_data);
}

void CTable::OnLButtonDblClk() {
  // text_mode_ is set first, because StartEditing reads it to decide whether to load the cell's
  // text.
  text_mode_ = 1;
  StartEditing(Current());
}

}  // namespace vexport
