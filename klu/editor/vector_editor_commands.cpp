// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's commands: each maps a menu, tool-bar or key command onto a command or a
// value of the page engine's UI groups or onto the frame's document operations, with its
// update rule beside it.
#include <cmath>
#include <cstring>
#include <cwchar>

#include "kba/code_pages.h"
#include "kba/font_services.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/vector_document_output.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/publish/print/application_printer.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messages.h"
#include "platform/ui/ole.h"
#include "platform/win/text.h"

namespace {

// Commands of the vector editor beside the image editor's.
enum : UINT {
  IDM_EDITOR_EXPORT = 10182,
  IDM_EDITOR_RASTERIZE = 10258,
  IDM_EDITOR_TOOL_VSELECT = 10336,
  IDM_EDITOR_TOOL_SHAPE = 10334,
  IDM_EDITOR_TOOL_VTEXT = 10337,
  IDM_EDITOR_TOOL_VIMPORT = 10335,
  IDM_EDITOR_TOOL_ZOOM = 10339,
  IDM_EDITOR_TOOL_PAN = 10330,
  IDM_TEXT_FONT = 10692,
  IDM_TEXT_SIZE = 10699,
  IDM_TEXT_BOLD = 10689,
  IDM_TEXT_ITALIC = 10694,
  IDM_TEXT_LEFT = 10696,
  IDM_TEXT_CENTER = 10690,
  IDM_TEXT_RIGHT = 10698,
  IDM_TEXT_JUSTIFY = 10695,
  IDM_TEXT_FORCEJUSTIFY = 10693,
  IDM_TEXT_LINESPACING = 10697,
  IDM_EDITOR_DUPLICATE = 10169,
  IDM_EDITOR_GROUP = 10196,
  IDM_EDITOR_UNGROUP = 10343,
  IDM_EDITOR_TOOLBAR_CUSTOMIZE = 10321,
};

constexpr UINT kOpenVectorFormats = 16;
// The state bit that the engine's text and table tools set on the view's copy and paste commands
// while they edit in place: the commands are handled there.
constexpr uint32_t kEditingInPlace = kUIStateShown;
// These ids serve twice: as indices into viewStates_, where CanCopy and CanPaste read the state,
// and as the ids RunViewCommand fires.
constexpr uint32_t kViewCopy = 39, kViewPaste = 41;
// Passed to the view's own Zoom, not fired at a UI group, so these small numbers are unrelated to
// the command ids in the tables below.
constexpr uint32_t kZoomIn = 6, kZoomOut = 7;
// RunCommand hands all of these to FileCommand, and UpdateCommand gives them one shared rule: a
// document is bound and its file still exists on disk.
constexpr UINT kFileCommands[] = {IDM_GLOBAL_COPYTO, IDM_GLOBAL_MOVETO, IDM_GLOBAL_RENAME, IDM_GLOBAL_DELETEFILE,
                                  IDM_GLOBAL_DELETEFILE_NRC};

bool IsFileCommand(UINT id) {
  for (const UINT command : kFileCommands) {
    if (command == id) return true;
  }
  return false;
}

// The document commands behind the frame's command ids, shown with their state.
struct StateCommand {
  UINT id;
  // Picks the UI group: true fires at the view's group and reads viewStates_, false fires at the
  // document's group and reads documentStates_.
  bool view;
  // Both the id that is fired and the index of its state. IDM_EDITOR_GROUP, for instance, fires 12
  // at the view's group and shows viewStates_[12].
  uint32_t command;
};
constexpr StateCommand kStateCommands[] = {
    {IDM_EDITOR_TOOL_ZOOM, false, 11},  {IDM_EDITOR_TOOL_PAN, false, 140}, {IDM_TEXT_BOLD, false, 54},
    {IDM_TEXT_ITALIC, false, 55},       {IDM_TEXT_LEFT, false, 59},        {IDM_TEXT_RIGHT, false, 60},
    {IDM_TEXT_CENTER, false, 61},       {IDM_TEXT_JUSTIFY, false, 62},     {IDM_TEXT_FORCEJUSTIFY, false, 63},
    {IDM_EDITOR_DUPLICATE, true, 14},   {IDM_EDITOR_GROUP, true, 12},      {IDM_EDITOR_UNGROUP, true, 13},
};

struct ToolCommand {
  UINT id;
  // Both the document command that selects the tool and the value docValues_.Int(0) holds while
  // that tool is current, so one number serves to switch and to show the check mark.
  int32_t tool;
};
constexpr ToolCommand kVectorToolCommands[] = {{IDM_EDITOR_TOOL_VSELECT, 2},
                                         {IDM_EDITOR_TOOL_SHAPE, 3},
                                         {IDM_EDITOR_TOOL_VTEXT, 6},
                                         {IDM_EDITOR_TOOL_VIMPORT, 7}};

template <typename Table, typename Id>
const auto* Find(const Table& table, Id id) {
  for (const auto& entry : table) {
    if (entry.id == id) return &entry;
  }
  // The cast gives this return the same pointer type as the one in the loop; with a bare nullptr
  // the deduced return types would differ and the template would not compile.
  return static_cast<decltype(&table[0])>(nullptr);
}

// One undo step of the document around a change.
class UndoStep {
 public:
  // Tracking starts here and stops in the destructor, so leaving the scope by any path closes the
  // step. The document is neither checked nor referenced here: the caller passes a non-null one
  // that outlives the step.
  explicit UndoStep(IOrvDocument* document) : document_(document) { KvdUndoStartTracking(document_, nullptr, nullptr); }
  ~UndoStep() { KvdUndoStopTracking(document_); }
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

 private:
  IOrvDocument* document_;
};

template <typename T>
T* Queried(IUnknown* object, REFIID iid) {
  // A non-null result carries the reference QueryInterface added, so the caller must Release it. A
  // null object and an unsupported interface both give null.
  void* found = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(iid, &found))) return nullptr;
  return static_cast<T*>(found);
}

// The low two bits 1: the check mark shows; bit 2: enabled.
void ShowState(CCmdUI* ui, uint32_t state) {
  // The two bits are compared as one value, not tested singly: 1 shows the check mark, while 0, 2
  // and 3 all leave it off.
  ui->SetCheck((state & 3) == 1 ? 1 : 0);
  ui->Enable((state & kUIStateEnabled) != 0);
}

// A number typed with a comma as the decimal point.
float DecimalOf(std::wstring text) {
  // The text is taken by value, so the replacement stays local. "12,5" becomes "12.5" and reads as
  // 12.5 where the C locale's decimal sign is the point; text that does not start with a number
  // gives 0.
  for (wchar_t& c : text) {
    if (c == L',') c = L'.';
  }
  return std::wcstof(text.c_str(), nullptr);
}

}  // namespace

// TRUE means the command was fired, not that it changed anything, since the engine's answer is not
// looked at. Without a document, edit mode or a manager nothing is fired and no undo step is
// opened.
BOOL CKluVectorEditor::RunDocumentCommand(uint32_t id) {
  if (document_ == nullptr || !editing_) return FALSE;
  int32_t index = -1;
  IOrvUIManager* manager = DocumentManager(&index);
  if (manager == nullptr) return FALSE;
  {
    // The inner block ends the undo step before the manager is released.
    const UndoStep step(document_);
    manager->FireCommand(static_cast<uint32_t>(index), id);
  }
  manager->Release();
  return TRUE;
}

// Works as RunDocumentCommand does but fires at the view's group, so it needs a view too. Undo is
// still tracked on the document, because that is what the command changes.
BOOL CKluVectorEditor::RunViewCommand(uint32_t id) {
  if (document_ == nullptr || view_ == nullptr || !editing_) return FALSE;
  int32_t index = -1;
  IOrvUIManager* manager = ViewManager(&index);
  if (manager == nullptr) return FALSE;
  {
    const UndoStep step(document_);
    manager->FireCommand(static_cast<uint32_t>(index), id);
  }
  manager->Release();
  return TRUE;
}

// `cell` holds the raw bits of the value, not a number to convert: a caller with a float copies
// its bytes in first.
BOOL CKluVectorEditor::RunValueCommand(uint32_t id, uint64_t cell) {
  if (document_ == nullptr || !editing_) return FALSE;
  int32_t index = -1;
  IOrvUIManager* manager = DocumentManager(&index);
  if (manager == nullptr) return FALSE;
  {
    const UndoStep step(document_);
    // The value is handed over first and the command fired after it, under the same id; both fall
    // into one undo step.
    manager->Invoke(static_cast<uint32_t>(index), id, static_cast<intptr_t>(cell), 0);
    manager->FireCommand(static_cast<uint32_t>(index), id);
  }
  manager->Release();
  return TRUE;
}

void CKluVectorEditor::SelectTool(int32_t tool) {
  // Returns early when the tool is already current, and also when a switch is under way:
  // toolSwitching_ stops a call that comes back here while FireCommand is still running. Unlike
  // the Run methods, this opens no undo step.
  if (docValues_.Int(0) == tool || toolSwitching_ || document_ == nullptr || !editing_) return;
  int32_t index = -1;
  IOrvUIManager* manager = DocumentManager(&index);
  if (manager == nullptr) return;
  toolSwitching_ = true;
  manager->FireCommand(static_cast<uint32_t>(index), static_cast<uint32_t>(tool));
  toolSwitching_ = false;
  manager->Release();
}

void CKluVectorEditor::OnFontChosen() {
  CFontCombo& fonts = reBar_.FontList();
  const int selected = fonts.GetCurSel();
  // GetCurSel is negative when no list entry is selected; there is then no item data to send.
  if (document_ == nullptr || !editing_ || selected < 0) return;
  int32_t index = -1;
  IOrvUIManager* manager = DocumentManager(&index);
  if (manager == nullptr) return;
  const auto group = static_cast<uint32_t>(index);
  {
    // The step spans the font and the character set that may follow it, so both changes belong to
    // a single undo step.
    const UndoStep step(document_);
    uint64_t font = static_cast<uint32_t>(fonts.GetItemData(selected));
    manager->Invoke(group, 51, static_cast<intptr_t>(font), 0);
    manager->FireCommand(group, 51);
    // Value 52 is the character set in use. It is read after the font has been fired, then
    // compared with the sets the new font offers.
    const int32_t current = docValues_.Int(52);
    LOGFONTW chosen{};
    if (fonts.GetSelectedFont(&chosen)) {
      LOGFONTA narrow{};
      const std::string face = kp::WideToUtf8(chosen.lfFaceName);
      // The record starts zeroed and the copy stops one byte short of the field, so the face name
      // is terminated even when it is cut.
      std::strncpy(narrow.lfFaceName, face.c_str(), sizeof narrow.lfFaceName - 1);
      narrow.lfCharSet = DEFAULT_CHARSET;
      int count = 0;
      if (BYTE* sets = KvdEnumCharSetsInFont(&narrow, &count)) {
        const auto has = [&](int set) {
          for (int i = 0; i < count; ++i) {
            if (sets[i] == set) return true;
          }
          return false;
        };
        // The character set is touched only when the new font lacks the current one. If the font
        // lists no sets at all, the current one stays.
        if (!has(current) && count > 0) {
          const int user = KvdGetUserDefaultCharSet();
          // The order of choice is the user's default set, then ANSI, then the font's first. With
          // 238 as the user's set, a font listing {0, 238} gets 238, one listing {0, 161} gets 0
          // (ANSI), and one listing {161} gets 161.
          uint64_t choice = static_cast<uint32_t>(has(user) ? user : has(ANSI_CHARSET) ? ANSI_CHARSET : sets[0]);
          manager->Invoke(group, 52, static_cast<intptr_t>(choice), 1);
          manager->FireCommand(group, 52);
        }
        // The array belongs to the font services and goes back through their own function, whether
        // or not a new set was chosen.
        KvdFreeEnumeratedCharSets(sets);
      }
    }
  }
  manager->Release();
  ::SetFocus(m_hWnd);
}

void CKluVectorEditor::OnSizeChosen() {
  CThemeComboBox* box = reBar_.SizeBox();
  if (box == nullptr || document_ == nullptr || !editing_) return;
  const int selected = box->GetCurSel();
  CString text;
  // A size picked from the list is read from its entry. One typed by hand usually matches no
  // selection, so the index is negative and the edit text is used.
  if (selected >= 0) {
    box->GetLBText(selected, text);
  } else {
    box->GetWindowText(text);
  }
  uint64_t cell = 0;
  const float size = DecimalOf(std::wstring(text.GetString()));
  // Copies the float's bits into the zeroed cell instead of converting the number: 12.5 travels as
  // 0x41480000, where a cast to an integer would leave 12.
  std::memcpy(&cell, &size, sizeof size);
  RunValueCommand(53, cell);
}

void CKluVectorEditor::OnLineSpacingChanged() {
  CThemeSpin* spin = reBar_.FindLineSpacingSpin();
  if (spin == nullptr) return;
  uint64_t cell = 0;
  // The spin box counts in percent and the engine takes a factor, so 150 becomes 1.5.
  const float factor = spin->GetValue() / 100.0f;
  std::memcpy(&cell, &factor, sizeof factor);
  RunValueCommand(136, cell);
}

bool CKluVectorEditor::CanCopy() {
  if (document_ == nullptr || view_ == nullptr || !editing_) return false;
  // While a tool edits in place, the engine's own state for the copy command decides, and the
  // selection of objects is not consulted.
  if ((viewStates_[kViewCopy] & kEditingInPlace) != 0) return (viewStates_[kViewCopy] & kUIStateEnabled) != 0;
  return !IsSelectionEmpty();
}

void CKluVectorEditor::Copy() {
  if (!CanCopy()) return;
  // In-place editing copies through the view's command, which the tool handles; otherwise the
  // transport core puts the selected objects on the clipboard.
  if ((viewStates_[kViewCopy] & kEditingInPlace) != 0) {
    RunViewCommand(kViewCopy);
    return;
  }
  if (auto* core = Queried<IOrvTransportCore>(document_, IID_IOrvTransportCore)) {
    core->CopyToClipboard(nullptr, 0);
    core->Release();
  }
}

bool CKluVectorEditor::CanPaste() {
  if (document_ == nullptr || view_ == nullptr || !editing_) return false;
  if ((viewStates_[kViewPaste] & kEditingInPlace) != 0) return (viewStates_[kViewPaste] & kUIStateEnabled) != 0;
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || data == nullptr) return false;
  bool accepted = false;
  if (auto* core = Queried<IOrvTransportCore>(document_, IID_IOrvTransportCore)) {
    // Compared with S_OK and not tested with SUCCEEDED, since S_FALSE is also a success code and
    // would pass for a yes.
    accepted = core->CanPaste(data, 0) == S_OK;
    core->Release();
  }
  // OleGetClipboard gave a reference to the data object, so it is released whether or not the
  // document accepts the data.
  data->Release();
  return accepted;
}

void CKluVectorEditor::Paste() {
  if (document_ == nullptr || view_ == nullptr || !editing_) return;
  if ((viewStates_[kViewPaste] & kEditingInPlace) != 0) {
    RunViewCommand(kViewPaste);
    return;
  }
  // Tool 3 is the shape tool and document command 2 selects the selection tool, as in
  // kVectorToolCommands. The switch is made before the clipboard content is dropped into the view.
  if (docValues_.Int(0) == 3) RunDocumentCommand(2);
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || data == nullptr) return;
  if (auto* core = Queried<IOrvTransportCore>(document_, IID_IOrvTransportCore)) {
    core->DropData(view_, data, nullptr, 0, nullptr);
    core->Release();
  }
  data->Release();
}

uint32_t CKluVectorEditor::CurrentPage() {
  uint32_t page = 0;
  // Pages count from 1, so 0 can stand for no page: no view, a failed call or the engine's own
  // no-page value. Callers test for 0 before they use the number.
  if (view_ == nullptr || FAILED(view_->GetCurrentPage(&page)) || page == kViewNoPage) return 0;
  return page;
}

void CKluVectorEditor::GoToPage(uint32_t page) {
  const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // The view is not checked here. RunCommand gets this far only after CurrentPage gave a nonzero
  // page, which it cannot do without a view.
  view_->SetCurrentPage(page);
  ::SetCursor(old);
}

void CKluVectorEditor::DeleteCurrentPage() {
  const uint32_t page = CurrentPage();
  // The last remaining page is never deleted, and UpdateCommand disables the command under the
  // same conditions.
  if (document_ == nullptr || view_ == nullptr || document_->GetPageCount() <= 1 || page == 0) return;
  document_->DeletePage(static_cast<int32_t>(page));
}

// TRUE means the id belongs to this editor, even if its conditions were not met and nothing
// happened. The shape tools are asked first, then the two tables, the file commands and the
// switch; FALSE lets OnCmdMsg pass the id on to the base class.
BOOL CKluVectorEditor::RunCommand(UINT id, int code) {
  if (RunShapeToolCommand(id)) return TRUE;
  if (const ToolCommand* tool = Find(kVectorToolCommands, id)) {
    SelectTool(tool->tool);
    return TRUE;
  }
  if (const StateCommand* command = Find(kStateCommands, id)) {
    if (command->view) {
      RunViewCommand(command->command);
    } else {
      RunDocumentCommand(command->command);
    }
    return TRUE;
  }
  if (IsFileCommand(id)) {
    FileCommand(id);
    return TRUE;
  }
  switch (id) {
    case IDM_EDITOR_OPEN: {
      wchar_t path[MAX_PATH] = {};
      if (OsdDoOpenDialogW(kOpenVectorFormats, L"OpenSaveDlgs\\EditorOpen", m_hWnd, nullptr, path, MAX_PATH) == 1) {
        OpenFile(path);
      }
      return TRUE;
    }
    case IDM_EDITOR_RELOAD: Reload(); return TRUE;
    case IDM_EDITOR_SAVE: Save(); return TRUE;
    case IDM_EDITOR_SAVEAS: SaveAs(); return TRUE;
    // Posted and not sent, so this handler returns before the parent starts to close and the
    // editor may be destroyed.
    case IDM_EDITOR_CLOSE: ::PostMessageW(::GetParent(m_hWnd), WM_CLOSE, 0, 0); return TRUE;
    case IDM_GLOBAL_COPY: Copy(); return TRUE;
    case IDM_GLOBAL_PASTE: Paste(); return TRUE;
    case IDM_EDITOR_PREVPAGE:
      if (CurrentPage() >= 2) GoToPage(CurrentPage() - 1);
      return TRUE;
    case IDM_EDITOR_NEXTPAGE:
      // The test for 0 is needed on its own: without it, no current page would count as lying
      // before the last page and lead to page 1.
      if (document_ != nullptr && CurrentPage() != 0 &&
          static_cast<int32_t>(CurrentPage()) < document_->GetPageCount()) {
        GoToPage(CurrentPage() + 1);
      }
      return TRUE;
    case IDM_EDITOR_DELETEPAGE: DeleteCurrentPage(); return TRUE;
    case IDM_EDITOR_PRINT:
      if (document_ != nullptr && view_ != nullptr) {
        // Printing draws the document itself, so a text being typed must reach it first, as the
        // engine's save and export ask the tools for it.
        document_->RefreshTools();
        PrintPageDocument(m_hWnd, caption_.c_str(), document_, view_);
      }
      return TRUE;
    case IDM_EDITOR_EXPORT:
      // Unlike printing and rasterising, which need only a document and a view, the export also
      // requires edit mode, matching its rule in UpdateCommand.
      if (document_ != nullptr && view_ != nullptr && editing_) ExportPageDocumentToPDF(m_hWnd, document_);
      return TRUE;
    case IDM_EDITOR_RASTERIZE:
      if (document_ != nullptr && view_ != nullptr) {
        document_->RefreshTools();
        RasterizePageDocument(m_hWnd, document_);
      }
      return TRUE;
    case IDM_EDITOR_PRINTSETUP: RunPrintSetup(this); return TRUE;
    case IDM_EDITOR_SWITCHTOBROWSE:
    case IDM_EDITOR_SWITCHTOVIEWER:
      if (IKluEditorShell* shell = EditorShell()) {
        if (id == IDM_EDITOR_SWITCHTOBROWSE) {
          shell->ShowActiveInManager();
        } else {
          shell->ShowActiveInViewer(TRUE);
        }
      }
      return TRUE;
    case IDM_EDITOR_UNDO:
    case IDM_EDITOR_REDO: {
      IOrvUndoManager* undo = nullptr;
      // A missing document or undo manager still answers TRUE, so the command goes no further. No
      // UndoStep is opened around Undo and Redo, and the manager obtained here is released after
      // the call.
      if (document_ == nullptr || !editing_ || FAILED(document_->GetUndoManager(&undo)) || undo == nullptr) return TRUE;
      if (id == IDM_EDITOR_UNDO) {
        undo->Undo();
      } else {
        undo->Redo();
      }
      undo->Release();
      return TRUE;
    }
    case IDM_EDITOR_ZOOM_IN:
    case IDM_EDITOR_ZOOM_OUT:
    case IDM_EDITOR_ZOOM_FIT:
      if (document_ != nullptr && view_ != nullptr) {
        view_->Zoom(id == IDM_EDITOR_ZOOM_IN ? kZoomIn : id == IDM_EDITOR_ZOOM_OUT ? kZoomOut : kZoomDefault, nullptr);
      }
      return TRUE;
    case IDM_EDITOR_SELECTALL:
    case IDM_EDITOR_SELECTALL_KEY:
      RunViewCommand(15);
      return TRUE;
    case IDM_TEXT_FONT:
      if (code == CBN_SELENDOK) OnFontChosen();
      return TRUE;
    case IDM_TEXT_SIZE:
      // Picking a size only moves the focus to the editor. The box then loses it and sends
      // CBN_KILLFOCUS, which applies the size, so a picked size and a typed one take the same
      // path.
      if (code == CBN_SELENDOK) ::SetFocus(m_hWnd);
      if (code == CBN_KILLFOCUS) OnSizeChosen();
      return TRUE;
    case IDM_TEXT_LINESPACING:
      if (code == EN_CHANGE) OnLineSpacingChanged();
      return TRUE;
    case IDM_EDITOR_SWITCHTOSLIDESHOW:
    case IDM_EDITOR_TOOLBAR_CUSTOMIZE: return TRUE;
    default: return FALSE;
  }
}

BOOL CKluVectorEditor::UpdateCommand(UINT id, CCmdUI* ui) {
  const bool bound = document_ != nullptr;
  const bool editable = bound && editing_;
  // Three levels build on each other: a document is bound, it may be edited, and the state
  // sections are registered. The cached states and values are shown only at the third level.
  const bool registered = editable && sectionsRegistered_;
  if (UpdateShapeToolCommand(id, ui)) return TRUE;
  if (const ToolCommand* tool = Find(kVectorToolCommands, id)) {
    ui->Enable(editable);
    // The button is enabled as soon as the document can be edited, but the check mark waits for
    // registration, because it depends on the cached tool value.
    ui->SetCheck(registered && docValues_.Int(0) == tool->tool ? 1 : 0);
    return TRUE;
  }
  if (const StateCommand* command = Find(kStateCommands, id)) {
    if (!registered) {
      ui->Enable(FALSE);
      ui->SetCheck(0);
    } else {
      ShowState(ui, command->view ? viewStates_[command->command] : documentStates_[command->command]);
    }
    return TRUE;
  }
  if (IsFileCommand(id)) {
    ui->Enable(bound && FileExists(filePath_.c_str()));
    return TRUE;
  }
  switch (id) {
    case IDM_EDITOR_OPEN:
    case IDM_EDITOR_CLOSE:
    case IDM_EDITOR_PRINTSETUP:
    case IDM_EDITOR_SWITCHTOBROWSE:
    case IDM_EDITOR_SWITCHTOVIEWER:
    case IDM_EDITOR_SWITCHTOSLIDESHOW:
    case IDM_EDITOR_SELECTALL:
    case IDM_EDITOR_SELECTALL_KEY: ui->Enable(TRUE); return TRUE;
    // Reload is offered only when there are changes to discard and a file on disk to read back.
    case IDM_EDITOR_RELOAD: ui->Enable(!filePath_.empty() && FileExists(filePath_.c_str()) && modified_); return TRUE;
    case IDM_EDITOR_SAVE:
    case IDM_EDITOR_SAVEAS: ui->Enable(editable && view_ != nullptr); return TRUE;
    case IDM_GLOBAL_COPY: ui->Enable(CanCopy()); return TRUE;
    case IDM_GLOBAL_PASTE: ui->Enable(CanPaste()); return TRUE;
    case IDM_EDITOR_PREVPAGE: ui->Enable(bound && CurrentPage() > 1); return TRUE;
    case IDM_EDITOR_NEXTPAGE:
      ui->Enable(bound && CurrentPage() != 0 && static_cast<int32_t>(CurrentPage()) < document_->GetPageCount());
      return TRUE;
    case IDM_EDITOR_DELETEPAGE: ui->Enable(bound && document_->GetPageCount() > 1 && CurrentPage() != 0); return TRUE;
    case IDM_EDITOR_PRINT: ui->Enable(TRUE); return TRUE;
    case IDM_EDITOR_EXPORT: ui->Enable(editable && view_ != nullptr); return TRUE;
    case IDM_EDITOR_RASTERIZE: ui->Enable(bound && view_ != nullptr); return TRUE;
    case IDM_EDITOR_UNDO:
    case IDM_EDITOR_REDO: {
      IOrvUndoManager* undo = nullptr;
      bool can = false;
      if (editable && SUCCEEDED(document_->GetUndoManager(&undo)) && undo != nullptr) {
        // A step exists when it has a name to give, or none (S_OK either way).
        const char* name = nullptr;
        can = (id == IDM_EDITOR_UNDO ? undo->GetUndoName(&name) : undo->GetRedoName(&name)) == S_OK;
        undo->Release();
      }
      ui->Enable(can);
      return TRUE;
    }
    case IDM_EDITOR_ZOOM_IN:
    case IDM_EDITOR_ZOOM_OUT:
    case IDM_EDITOR_ZOOM_FIT: ui->Enable(bound && view_ != nullptr); return TRUE;
    case IDM_TEXT_FONT:
    case IDM_TEXT_SIZE: ui->Enable(editable && view_ != nullptr); return TRUE;
    case IDM_TEXT_LINESPACING:
      if (!registered) {
        ui->Enable(FALSE);
      } else {
        // State 136 belongs to the same document command that OnLineSpacingChanged fires with the
        // new factor.
        ShowState(ui, documentStates_[136]);
      }
      return TRUE;
    default: return FALSE;
  }
}

BOOL CKluVectorEditor::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // MFC passes a handler record when it only wants to know who would handle a command. Such a
  // query must not run anything, so it goes straight to the base class.
  if (pHandlerInfo == nullptr) {
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr) {
      if (UpdateCommand(nID, static_cast<CCmdUI*>(pExtra))) return TRUE;
    } else if (nCode != CN_UPDATE_COMMAND_UI && RunCommand(nID, nCode)) {
      return TRUE;
    }
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
