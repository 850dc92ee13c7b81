// SPDX-License-Identifier: GPL-3.0-or-later
// The view's file commands: save in place, under another name or as a web copy, delete the
// file (to the trash, or for good), the question when another program rewrote the open file,
// the question before a document with unsaved changes closes and the warning before a
// selection is left behind; moving the file to another folder.
#include <filesystem>
#include <functional>
#include <system_error>

#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/open_file_commands.h"
#include "klu/editor/selection_outline.h"
#include "klu/editor/undo_history.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kChangedOutside = 30350;
constexpr UINT kChangedOutsideModified = 30351;
constexpr UINT kUntitled = 30417;
constexpr UINT kSaveChanges = 30387;
constexpr UINT kSelectionAtClose = 30334;
constexpr UINT kDeselectStep = 31576;
constexpr UINT kSaveDialogFlags = 0x408;
constexpr UINT kSaveDialogFlagsNoPath = 0x488;
constexpr UINT kWebFilter = 30588;

// Set while the outside-change check runs (its question may start another tick).
bool fileCheckRunning = false;

namespace fs = std::filesystem;

bool IsWritableOrMissing(const std::wstring& path) {
  std::error_code error;
  const fs::path file(kp::WideToUtf8(path));
  if (!fs::exists(file, error)) return true;
  return (fs::status(file, error).permissions() & fs::perms::owner_write) != fs::perms::none;
}

}  // namespace

void CKluEditorView::HoldFileCheck(bool held) { fileCheckRunning = held; }

void CKluEditorView::CheckFileChanged() {
  if (fileCheckRunning) return;
  fileCheckRunning = true;
  Check();
  fileCheckRunning = false;
}

void CKluEditorView::OnFileChanged() {
  const UINT question = document_->IsModified() ? kChangedOutsideModified : kChangedOutside;
  if (AppMessageBoxId(m_hWnd, question, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) {
    Clear();
    return;
  }
  ReloadFromFile();
}

void CKluEditorView::OnFileRemoved() {}

void CKluEditorView::OnFileCommand(UINT id) {
  if (!document_->IsOpen()) return;
  switch (id) {
    case IDM_EDITOR_SAVE:
      Save();
      break;
    case IDM_EDITOR_SAVEAS:
      SaveAs();
      break;
    case IDM_GLOBAL_CONVERTWEB:
      SaveForWeb();
      break;
    case IDM_GLOBAL_DELETEFILE:
    case IDM_GLOBAL_DELETEFILE_NRC:
      DeleteFile(id == IDM_GLOBAL_DELETEFILE_NRC || ::GetKeyState(VK_SHIFT) < 0);
      break;
    case IDM_GLOBAL_MOVETO:
      MoveFileTo();
      break;
    case IDM_GLOBAL_COPYTO:
      CopyFileTo();
      break;
    default:
      break;
  }
}

void CKluEditorView::UpdateFileCommand(CCmdUI* ui) {
  const bool open = document_->IsOpen();
  const bool ofTheFile =
      ui->m_nID != IDM_EDITOR_SAVE && ui->m_nID != IDM_EDITOR_SAVEAS && ui->m_nID != IDM_GLOBAL_CONVERTWEB;
  ui->Enable(open && (!ofTheFile || FileExists(filePath_.c_str())));
}

bool CKluEditorView::Save() {
  if (filePath_.empty() || !IsWritableOrMissing(filePath_)) return SaveAs();
  return RunSave([&] { return document_->SaveToFile(filePath_.c_str(), 1); });
}

bool CKluEditorView::AskSavePath(const wchar_t* key, const wchar_t* filter, wchar_t (&buffer)[MAX_PATH]) {
  if (!filePath_.empty()) {
    filePath_.copy(buffer, MAX_PATH - 1);
  } else {
    LoadText(kUntitled).copy(buffer, MAX_PATH - 1);
  }
  const UINT flags = filePath_.empty() ? kSaveDialogFlagsNoPath : kSaveDialogFlags;
  return OsdDoSaveDialogW(flags, key, m_hWnd, filter, buffer, MAX_PATH) == IDOK;
}

bool CKluEditorView::SaveAs() {
  wchar_t buffer[MAX_PATH] = {};
  if (!AskSavePath(L"OpenSaveDlgs\\EditorSave", nullptr, buffer)) return false;
  return RunSave([&] { return document_->SaveToFile(buffer, 0); });
}

bool CKluEditorView::SaveForWeb() {
  wchar_t buffer[MAX_PATH] = {};
  const std::wstring filter = LoadText(kWebFilter);
  if (!AskSavePath(L"OpenSaveDlgs\\EditorSaveForWeb", filter.c_str(), buffer)) return false;
  return RunSave([&] { return document_->SaveForWeb(buffer); });
}

// The periodic check for outside changes of the file waits while the file is written.
bool CKluEditorView::RunSave(const std::function<int()>& save) {
  fileCheckRunning = true;
  const int written = save();
  fileCheckRunning = false;
  if (!written) return false;
  Watch(filePath_.c_str());
  UpdateTitle();
  return true;
}

void CKluEditorView::DeleteFile(bool forGood) {
  if (DeleteOpenFile(m_hWnd, filePath_, forGood)) MoveOnFromFile();
}

void CKluEditorView::MoveFileTo() {
  const std::wstring target = ChooseCopyMoveTarget(this, false, filePath_);
  if (!target.empty() && MoveOpenFile(m_hWnd, filePath_, target)) MoveOnFromFile();
}

void CKluEditorView::CopyFileTo() {
  const std::wstring target = ChooseCopyMoveTarget(this, true, filePath_);
  if (!target.empty()) CopyOpenFile(m_hWnd, filePath_, target);
}

// The file shown went away: the walk moves on to the next picture, or else to the previous;
// without either the document closes.
void CKluEditorView::MoveOnFromFile() {
  document_->MarkSaved();
  if (!Next() && !Previous()) CloseDocument();
}

void CKluEditorView::BringTabToFront() {
  if (IKluEditorShell* shell = EditorShell()) shell->ActivateTabOfWindow(m_hWnd);
}

// The shell finds the tab whose panel holds the view and closes it; the tab asks the editor
// whether it may close first.
void CKluEditorView::OnCloseCommand(UINT) {
  if (IKluEditorShell* shell = EditorShell()) shell->CloseTabOfWindow(m_hWnd);
}

void CKluEditorView::OnModuleSwitchCommand(UINT id) {
  IKluEditorShell* shell = EditorShell();
  if (shell == nullptr) return;
  if (id == IDM_EDITOR_SWITCHTOBROWSE) shell->ShowActiveInManager();
  if (id == IDM_EDITOR_SWITCHTOVIEWER) shell->ShowActiveInViewer(TRUE);
}

// Each question comes with the editor's tab in front, so that the user sees the picture asked
// about. Yes and No both drop the selection first: the picture is saved or discarded, and
// either way its selection would only bring the selection warning after.
bool CKluEditorView::CanCloseDocument() {
  // A Droste shape worked on in its window is neither applied nor dropped unasked.
  if (drosteTool_.HasPendingFrame()) {
    BringTabToFront();
    return false;
  }
  // The live filter dialog works on the document until it ends.
  if (IsFilterDialogOpen()) return false;
  // So does the globe viewer's window, through its item over the document.
  if (globeOpen_) return false;
  if (document_->IsModified()) {
    const std::wstring name = filePath_.empty() ? LoadText(kUntitled) : filePath_;
    const std::wstring question = LoadTextFilled(kSaveChanges, {name});
    BringTabToFront();
    switch (AppMessageBox(m_hWnd, question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION, nullptr)) {
      case IDYES:
        Deselect();
        if (!Save()) return false;
        break;
      case IDNO:
        Deselect();
        document_->MarkSaved();
        break;
      default:
        return false;
    }
  } else if (HasSelection() && !IsClearSelectionSilenced()) {
    BringTabToFront();
    if (!LeaveSelection(kSelectionAtClose)) return false;
  }
  return document_->HeldKinds() == 0;
}

bool CKluEditorView::HasSelection() { return document_->IsOpen() && IsSelectionNonEmpty(document_->Engine()); }

void CKluEditorView::Deselect() {
  if (!HasSelection()) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, KluChange_Selection))) return;
  if (SUCCEEDED(document_->SelectNone(edit))) {
    document_->CommitEdit(&edit, kDeselectStep);
  } else {
    document_->AbortEdit(&edit);
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CKluEditorView::LeaveSelection(UINT bodyId) {
  if (!HasSelection()) return true;
  const INT_PTR answer = AskToClearSelection(this, bodyId);
  if (answer == IDCANCEL) return false;
  if (answer == IDOK) Deselect();
  return true;
}

bool CKluEditorView::CloseDocument() {
  if (!document_->IsOpen()) return true;
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
  if (!CanCloseDocument()) return false;
  CloseDocumentSteps();
  document_->Close();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  filePath_.clear();
  Clear();
  UpdateTitle();
  return true;
}
