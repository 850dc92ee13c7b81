// SPDX-License-Identifier: GPL-3.0-or-later
// How a page document gets into the vector editor's frame and out again: opening, binding with
// its engine view, attaching a document built elsewhere, closing, asking about changes, saving,
// reloading, the modified mark, the watch on the file and dropped files.
#include <cwctype>
#include <string>

#include "kba/change_journal.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "kba/orv_device_type.h"
#include "kba/orv_transport.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"
#include "platform/win/files.h"

namespace {

// Opening, attaching and reloading all go through CloseDocument, which can be refused, and then
// BindDocument, which takes the references to the document and its engine view. The flag editing_
// decides whether UI sections are registered and whether saving is allowed, so it must be set
// between those two steps. Save and SaveAs meet in SaveToFile, which writes through WriteDocument,
// then renews the path and clears the modified mark. While they write, saving_ holds off the
// frame's file poll. Changes of the path or the modified mark end in UpdateTitle, which passes
// both to the shell.
constexpr UINT kNotVectorText = 30329, kLoadFailedText = 30418, kShowFailedText = 30443, kSaveFailedText = 30419;
constexpr UINT kSaveChangesText = 30387, kReloadText = 30386, kChangedText = 30350, kChangedModifiedText = 30351;
constexpr UINT kUntitledText = 30417, kSaveFilterText = 30596;
constexpr UINT kSaveKeepName = 0x400, kSaveRememberedFolder = 0x80, kSavePreferRemembered = 0x100;
// The engine view's mode, setup commands and flags the frame passes on.
constexpr uint32_t kViewMode = 3;
constexpr uint32_t kRedrawQuality = 6;
constexpr uint32_t kDrawStateCleared = 0x1E00, kDrawStateSet = 0x80000000u;
constexpr uint32_t kDeviceCleared = 0x400, kDeviceSet = 0x200;

bool IsPackagePath(const std::wstring& path) {
  const size_t dot = path.find_last_of(L'.');
  // A slash after the last dot means the dot belongs to a folder: in "/docs.kvp/plan" the dot is
  // at 5 and the slash at 9, so the file has no extension.
  if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos) return false;
  std::wstring extension = path.substr(dot);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension == L".kvp";
}

template <typename T>
T* Queried(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(iid, &found))) return nullptr;
  return static_cast<T*>(found);
}

int Ask(HWND owner, const std::wstring& text, UINT buttons) { return AppMessageBox(owner, text.c_str(), buttons, nullptr); }

void Tell(HWND owner, UINT text) { AppMessageBoxId(owner, text, MB_OK | MB_ICONERROR, -1); }

bool IsReadOnlyFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit set, the read-only one
  // included; without the first test Save would turn to SaveAs for it.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Whether the media layer's format table has the path's extension from the page engine, whose
// document filters open it: the files the media loader loads as vector documents.
bool EngineOpensExtension(const wchar_t* path) {
  const std::wstring name = path;
  const size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos || name.find(L'/', dot) != std::wstring::npos) return false;
  std::wstring extension = name.substr(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towupper(c));
  for (int index = 0; index < KdaFormatGetCount(); ++index) {
    DWORD kind = 0;
    const wchar_t* listed = KdaFormatGetInfoW(index, &kind);
    // The first entry with the extension decides, even if a later one repeats it. The extension
    // was upper-cased without its dot, so "plan.kvp" is looked up as "KVP".
    if (listed != nullptr && extension == listed) return (kind & KDA_FORMAT_FROM_VECTOR_ENGINE) != 0;
  }
  return false;
}

}  // namespace

bool IsVectorDocumentFile(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return false;
  DWORD capabilities = 0;
  DWORD attributes = static_cast<DWORD>(-1);
  if (KdaGetImageTypeExW(path, TRUE, &attributes, TRUE, &capabilities) != KDA_MEDIA_DOCUMENT) return false;
  // The media layer marks documents as previewable only; the engine's own formats open.
  return (capabilities & KDA_CAN_OPEN) != 0 || EngineOpensExtension(path);
}

// Returns 1 only when the file is open. A refused close or a failed load returns 0, which
// SUCCEEDED would accept, so callers must compare with 1.
HRESULT CKluVectorEditor::OpenFile(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return E_INVALIDARG;
  if (!CloseDocument()) return 0;
  // Set after CloseDocument, which clears it, and before LoadFile, because BindDocument reads it
  // to decide on the UI sections.
  editing_ = IsPackagePath(path) ? TRUE : FALSE;
  if (!IsVectorDocumentFile(path)) {
    Tell(m_hWnd, kNotVectorText);
    return 0;
  }
  if (FAILED(LoadFile(path))) return 0;
  SetFilePath(path);
  if (modified_) SetModified(FALSE);
  return 1;
}

HRESULT CKluVectorEditor::LoadFile(const wchar_t* path) {
  KdaLoadedImage record{};
  if (KdaGetFileImageW(nullptr, path, &record) != 1 || record.kind != KDA_LOADED_VECTOR) {
    KdaFreeLoadedImage(&record);
    Tell(m_hWnd, kLoadFailedText);
    return E_FAIL;
  }
  const HRESULT bound = BindDocument(static_cast<IUnknown*>(record.object));
  // On success BindDocument has taken its own reference through QueryInterface, so the record is
  // freed on either outcome.
  KdaFreeLoadedImage(&record);
  if (FAILED(bound)) Tell(m_hWnd, kShowFailedText);
  return bound;
}

// Gives up the view before the document it came from. The pointers become null, so a second call,
// as from the destructor after CloseDocument, does nothing.
void CKluVectorEditor::ReleaseDocument() {
  if (view_ != nullptr) view_->Release();
  view_ = nullptr;
  if (document_ != nullptr) document_->Release();
  document_ = nullptr;
}

// Expects view_ and the view window to exist. The settings are made between a pause and a resume
// command, and only the resume's result is returned.
HRESULT CKluVectorEditor::SetUpView() {
  view_->Command(kViewPause, nullptr);
  RECT client{};
  ::GetClientRect(viewWindow_.GetSafeHwnd(), &client);
  view_->SetClient(&client);
  view_->SetRedrawQuality(kRedrawQuality);
  uint32_t drawState = 0;
  view_->GetDrawState(&drawState);
  // Clears four bits and sets the top one, keeping the rest: 0x1E05 becomes 0x80000005.
  view_->SetDrawState((drawState & ~kDrawStateCleared) | kDrawStateSet);
  tagDEVICETYPE device{};
  view_->GetDeviceType(&device);
  device.kind = (device.kind & ~kDeviceCleared) | kDeviceSet;
  view_->SetDeviceType(&device);
  view_->SetCurrentPage(1);
  const HWND window = viewWindow_.GetSafeHwnd();
  view_->EnableScroll(window, 0, window, 1);
  view_->Zoom(kZoomDefault, nullptr);
  return view_->Command(kViewResume, nullptr);
}

// Leaves the caller's reference alone and takes its own. The result narrows down on the way:
// E_INVALIDARG when the object is no document, E_FAIL when it offers no view server, otherwise
// what CreateView answered. On such a failure both pointers are released and editing_ is cleared.
HRESULT CKluVectorEditor::BindDocument(IUnknown* object) {
  if (object == nullptr) return E_INVALIDARG;
  ReleaseDocument();
  document_ = Queried<IOrvDocument>(object, IID_IOrvDocument);
  HRESULT result = E_INVALIDARG;
  if (document_ != nullptr) {
    auto* server = Queried<IOrvViewServer>(document_, IID_IOrvViewServer);
    result = E_FAIL;
    if (server != nullptr) {
      result = server->CreateView(&view_, viewWindow_.GetSafeHwnd(), kViewMode);
      if (SUCCEEDED(result) && view_ != nullptr) {
        SetUpView();
        const HWND window = viewWindow_.GetSafeHwnd();
        ::EnableScrollBar(window, SB_BOTH, ESB_ENABLE_BOTH);
        ::ShowWindow(window, SW_SHOW);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        if (editing_) RegisterUISections();
        result = S_OK;
      } else if (SUCCEEDED(result)) {
        result = E_FAIL;
      }
      server->Release();
    }
  }
  if (FAILED(result)) {
    ReleaseDocument();
    editing_ = FALSE;
  }
  return result;
}

BOOL CKluVectorEditor::AttachDocument(IUnknown* object) {
  if (!CloseDocument()) return FALSE;
  editing_ = TRUE;
  if (FAILED(BindDocument(object))) return FALSE;
  // The caller's reference is consumed only here, after success; on either FALSE return the caller
  // still owns the object.
  object->Release();
  filePath_.clear();
  Clear();
  UpdateTitle();
  // With no file behind it the document starts as modified, so closing it asks before it is lost.
  SetModified(TRUE);
  return TRUE;
}

BOOL CKluVectorEditor::CloseDocument() {
  if (document_ != nullptr) {
    if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
    // Asked before anything is torn down, so a cancel or a failed save leaves the document open
    // and bound.
    if (!QuerySaveChanges()) return FALSE;
    UnregisterUISections();
    ReleaseDocument();
    if (viewWindow_.GetSafeHwnd() != nullptr) ::InvalidateRect(viewWindow_.GetSafeHwnd(), nullptr, TRUE);
    editing_ = FALSE;
  }
  if (viewWindow_.GetSafeHwnd() != nullptr) ::ShowWindow(viewWindow_.GetSafeHwnd(), SW_HIDE);
  filePath_.clear();
  Clear();
  UpdateTitle();
  return TRUE;
}

BOOL CKluVectorEditor::QuerySaveChanges() {
  if (!modified_) return TRUE;
  const std::wstring text =
      filePath_.empty() ? LoadText(kUntitledText) : LoadTextFilled(kSaveChangesText, {filePath_});
  if (IKluEditorShell* shell = EditorShell()) shell->ActivateTabOfWindow(m_hWnd);
  switch (Ask(m_hWnd, text, MB_YESNOCANCEL)) {
    case IDCANCEL: return FALSE;
    case IDYES: return Save();
    default: SetModified(FALSE); return TRUE;
  }
}

BOOL CKluVectorEditor::Save() {
  if (!editing_) return FALSE;
  if (filePath_.empty() || IsReadOnlyFile(filePath_)) return SaveAs();
  saving_ = TRUE;
  // SaveToFile ends by assigning filePath_, so it gets a pointer into a copy and not into the
  // string being replaced.
  const std::wstring path = filePath_;
  const BOOL saved = SaveToFile(path.c_str());
  saving_ = FALSE;
  return saved;
}

BOOL CKluVectorEditor::SaveAs() {
  if (!editing_) return FALSE;
  wchar_t buffer[MAX_PATH] = {};
  const std::wstring start = filePath_.empty() ? LoadText(kUntitledText) : filePath_;
  start.copy(buffer, MAX_PATH - 1);
  UINT flags = kSaveKeepName;
  if (filePath_.empty()) flags |= kSaveRememberedFolder;
  if (const CKluCoordinator* options = GetCoordinator(); options != nullptr && options->GetEditorSaveAsPreferRegPath()) {
    flags |= kSavePreferRemembered;
  }
  const std::wstring filter = LoadText(kSaveFilterText);
  if (OsdDoSaveDialogW(flags, L"OpenSaveDlgs\\EditorSave", m_hWnd, filter.c_str(), buffer, MAX_PATH) != 1) {
    return FALSE;
  }
  saving_ = TRUE;
  const BOOL saved = SaveToFile(buffer);
  saving_ = FALSE;
  return saved;
}

HRESULT CKluVectorEditor::WriteDocument(const wchar_t* path) {
  if (document_ == nullptr || !editing_) return E_UNEXPECTED;
  auto* core = Queried<IOrvTransportCore>(document_, IID_IOrvTransportCore);
  if (core == nullptr) return E_FAIL;
  const HRESULT result = core->SaveDocument(path, 0, nullptr, nullptr, 0);
  core->Release();
  // Only S_OK means written: S_FALSE is the answer when no plug-in took the path.
  if (result != S_OK) {
    Tell(m_hWnd, kSaveFailedText);
    // S_FALSE is a success code, and SaveToFile tests with FAILED, so it is turned into E_FAIL.
    return FAILED(result) ? result : E_FAIL;
  }
  KluJournalNotifyChangeOrAddFileOrFolder(path, 0, 0);
  return S_OK;
}

BOOL CKluVectorEditor::SaveToFile(const wchar_t* path) {
  if (document_ == nullptr || path == nullptr) return FALSE;
  if (FAILED(WriteDocument(path))) return FALSE;
  SetFilePath(path);
  if (modified_) SetModified(FALSE);
  return TRUE;
}

BOOL CKluVectorEditor::Reload() {
  if (filePath_.empty() || !FileExists(filePath_.c_str())) return FALSE;
  if (modified_ && Ask(m_hWnd, LoadText(kReloadText), MB_YESNO) != IDYES) return FALSE;
  SetModified(FALSE);
  // OpenFile closes the current document first, which empties filePath_; the path has to outlive
  // that. With the modified mark cleared above, that close asks nothing.
  const std::wstring path = filePath_;
  return OpenFile(path.c_str()) == 1;
}

void CKluVectorEditor::SetModified(BOOL modified) {
  modified_ = modified;
  UpdateTitle();
}

void CKluVectorEditor::OnDocumentModified(int modified, void* frame) {
  auto* editor = static_cast<CKluVectorEditor*>(frame);
  // Compared as truth values: a report of 4 while modified_ is 1 is no change, and the title is
  // not renewed.
  if (editor != nullptr && (modified != 0) != (editor->modified_ != 0)) editor->SetModified(modified != 0);
}

void CKluVectorEditor::SetFilePath(const wchar_t* path) {
  filePath_ = path != nullptr ? path : L"";
  if (path != nullptr) {
    Watch(path);
  } else {
    Clear();
  }
  UpdateTitle();
}

void CKluVectorEditor::OnFileChanged() {
  if (Ask(m_hWnd, LoadText(modified_ ? kChangedModifiedText : kChangedText), MB_YESNO) != IDYES) {
    Clear();
    return;
  }
  // Cleared first so that Reload does not ask its own question about unsaved changes.
  SetModified(FALSE);
  Reload();
}

DWORD CKluVectorEditor::CanAcceptFiles(const wchar_t* files, POINT) {
  return files != nullptr && IsVectorDocumentFile(files) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CKluVectorEditor::OnDropFiles(const wchar_t* files, DWORD, POINT) {
  return files != nullptr && OpenFile(files) == 1;
}
