// SPDX-License-Identifier: GPL-3.0-or-later
// The view's ways of bringing a picture in: a file (with progress, Escape cancelling it), a
// picture handed over, clipboard or drop data, a new blank image, the open dialog and the
// reload; and what follows every load, with the notices about what the file could not give.
#include <algorithm>

#include "kba/kim_codecs.h"
#include "kba/kim_fills.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "kba/kim_signatures.h"
#include "kba/media_formats.h"
#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/new_image_dialogs.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/ole.h"
#include "platform/ui/progress.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kCannotOpen = 30329;
constexpr UINT kCannotCreate = 30373;
constexpr UINT kNoPicture = 30443;
constexpr UINT kReloadQuestion = 30386;
constexpr UINT kSelectionAtPageChange = 30335;
constexpr UINT kEditorLoadFlags = 0x200000;
constexpr UINT kBitmapFormats = 8;

// The state the load's progress callback works on.
struct LoadProgress {
  HWND mainWindow;
  HWND progress;
  bool cancelled;
};

// Keys waiting for the main window are taken off its queue while the file loads: Escape
// cancels, a quit request cancels and is put back, any other key is dropped. Only when no key
// waited does the progress bar move.
int OnLoadProgress(int done, int total, void* user) {
  auto& state = *static_cast<LoadProgress*>(user);
  // Once cancelled, every later call asks to stop too: not every stage of a load stops at
  // the first answer.
  if (state.cancelled) return -1;
  bool keyWaited = false;
  MSG message{};
  while (::PeekMessageW(&message, state.mainWindow, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    keyWaited = true;
    if (message.message == WM_QUIT) {
      state.cancelled = true;
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return -1;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      state.cancelled = true;
      return -1;
    }
  }
  if (!keyWaited && state.progress != nullptr && total > 0) {
    ::SendMessageW(state.progress, PBM_SETPOS, static_cast<WPARAM>(static_cast<long long>(done) * 100 / total), 0);
  }
  return 0;
}

// Takes every waiting message of the range off the main window's queue; a quit request is
// put back.
void DropWaiting(HWND mainWindow, UINT first, UINT last) {
  MSG message{};
  while (::PeekMessageW(&message, mainWindow, first, last, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
  }
}

}  // namespace

HRESULT CKluEditorView::OpenFile(const wchar_t* path) {
  if (path == nullptr || *path == L'\0' || !CloseDocument()) return S_FALSE;
  // A file the suite cannot open (or that is missing) fails quietly; a medium the suite opens
  // elsewhere (a film, a sound) is named as not for the editor.
  DWORD attributes = static_cast<DWORD>(-1);
  DWORD capabilities = 0;
  const int kind = KdaGetImageTypeExW(path, TRUE, &attributes, TRUE, &capabilities);
  if ((capabilities & KDA_CAN_OPEN) == 0) return E_FAIL;
  if (kind != KDA_MEDIA_RASTER && kind != KDA_MEDIA_ANIMATED_GIF && kind != KDA_MEDIA_GIF_UNEXAMINED) {
    ShowMessage(kCannotOpen);
    return E_FAIL;
  }
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const HWND mainWindow = ::GetAncestor(m_hWnd, GA_ROOT);
  const HWND progress = progress_ != nullptr ? progress_->GetSafeHwnd() : nullptr;
  LoadProgress state{mainWindow, progress, false};
  if (progress != nullptr) {
    ::SendMessageW(progress, PBM_SETPOS, 0, 0);
    ::ShowWindow(progress, SW_SHOWNA);
  }
  HIMAGE loaded = KdaLoadImageW(path, m_hWnd, 0, 1, kEditorLoadFlags, OnLoadProgress, &state);
  if (progress != nullptr) {
    ::SendMessageW(progress, PBM_SETPOS, 100, 0);
    ::ShowWindow(progress, SW_HIDE);
  }
  // Keys pressed and wheel turns made while the file loaded are dropped.
  DropWaiting(mainWindow, WM_KEYFIRST, WM_UNICHAR);
  DropWaiting(mainWindow, WM_MOUSEWHEEL, WM_MOUSEWHEEL);
  ::SetCursor(previous);
  if (loaded == 0) {
    if (state.cancelled) return kLoadCancelled;
    ShowMessage(kCannotOpen);
    return E_FAIL;
  }
  return ShowLoaded(loaded, false, path);
}

HRESULT CKluEditorView::OpenImage(HIMAGE picture, const wchar_t* path) {
  if (picture == 0) return S_FALSE;
  if (!CloseDocument()) {
    KIMDeleteImage(picture);
    return S_FALSE;
  }
  // A picture without a file of its own ends the walk through a folder.
  CFolderEnumerator::Close();
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const HRESULT shown = ShowLoaded(picture, true, path);
  ::SetCursor(previous);
  return shown;
}

// Every page brought to a depth the engine edits, then the document; the message and E_FAIL
// when either cannot be done. Takes the picture's reference.
HRESULT CKluEditorView::ShowLoaded(HIMAGE picture, bool newDocument, const wchar_t* path) {
  HIMAGE source = picture;
  if (!CKluImageDocument::ConvertPagesForEditing(&source) || FAILED(document_->AttachImage(source))) {
    if (document_->SourceImage() != source) KIMDeleteImage(source);
    ShowMessage(kCannotOpen);
    return E_FAIL;
  }
  AfterLoad(newDocument, path);
  return S_OK;
}

HRESULT CKluEditorView::OpenDataObject(IDataObject* data) {
  if (data == nullptr) return S_FALSE;
  const HIMAGE picture = editor_clipboard::ImageFromDataObject(data);
  if (picture == 0) {
    ShowMessage(kNoPicture);
    return S_FALSE;
  }
  return OpenImage(picture, nullptr);
}

// With "AutoAssign" on, a picture that names no colour space, or only assumes sRGB, gets the
// built-in sRGB profile: silently, so that it makes no undo step and no change to save.
void CKluEditorView::AssignDefaultProfile() {
  if (!KbaLoadRegBOOLW(L"Preferences\\ICM", L"AutoAssign", 0, 0)) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, KluChange_ExtendedData | kKluSilentEdit))) return;
  HIMAGE data = 0;
  bool assigned = false;
  if (SUCCEEDED(document_->GetEditableExtendedData(&data)) && data != 0) {
    const DWORD space = KimICMGetImageColorspace(data);
    int size = 0;
    BYTE* profile = space == KIM_ICM_NOT_SET || space == KIM_ICM_SRGB ? KimICMGetProfilesRGB(size) : nullptr;
    if (profile != nullptr && !KimICMSetImageICCProfile(data, KIM_ICM_EMBEDDED, profile, size, 0)) {
      delete[] profile;
      profile = nullptr;
    }
    assigned = profile != nullptr && SUCCEEDED(document_->SetExtendedDataFromImage(edit, &data));
  }
  if (data != 0) KIMDeleteImage(data);
  if (assigned) {
    document_->CommitEdit(&edit, static_cast<const wchar_t*>(nullptr));
  } else {
    document_->AbortEdit(&edit);
  }
}

void CKluEditorView::AfterLoad(bool newDocument, const wchar_t* path) {
  AssignDefaultProfile();
  outlineMask_.Invalidate();
  NotifyToolsDocumentChanged(-1, 1);
  filePath_ = path != nullptr ? path : L"";
  if (!filePath_.empty()) Watch(filePath_.c_str());
  ResetForPage();
  if (!ToolAllowedForDocument(startTool_)) startTool_ = kToolZoom;
  SelectTool(startTool_, kSelectNormal);
  ApplyOptionSetting(-1);
  document_->ResetUndo();
  // A picture that comes from no file of its own is new work: closing it asks to save it.
  if (newDocument) {
    document_->SetDocumentModified(true);
  } else {
    document_->NotifyChanged(0, 0);
  }
  UpdateTitle();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (!filePath_.empty()) ShowLoadNotices();
}

// A signature found in the file is checked. A revocation state that could not be learnt never
// counts against it, a failed revocation test only when that test is asked for.
bool CKluEditorView::HasBadSignature() const {
  constexpr uint32_t kSignatureItem = 92;
  InfoItemDetails details{};
  details.id = kSignatureItem;
  const HIMAGE data = document_->ExtendedDataImage();
  if (data == 0 || KimInfoGetDataValue(data, nullptr, &details) == 0) return false;
  const CKluCoordinator* options = GetCoordinator();
  const bool signerOnly = options == nullptr || options->GetCheckSignerOnly();
  const bool revoked = options == nullptr || options->GetCheckRevoked();
  int32_t status = 0;
  KimDSIsValidSignature(filePath_.c_str(), status, nullptr, signerOnly ? kKimVerifySignerOnly : 0);
  status &= ~static_cast<int32_t>(kKimSignatureRevocationUnknown);
  if (!revoked) status &= ~static_cast<int32_t>(kKimSignatureRevocationFailed);
  return status != 0;
}

void CKluEditorView::ShowLoadNotices() {
  constexpr UINT kDng = 180;
  constexpr UINT kReducedResolution = 0x2000, kLayersLost = 0x4000;
  if (HasBadSignature()) ShowBadSignatureWarning(this);
  const UINT format = KIMGetFormatFileNDAW(filePath_.c_str());
  if (IsShownFromRawPreview(format)) {
    const size_t dot = filePath_.find_last_of(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : filePath_.substr(dot + 1);
    const CKluCoordinator* options = GetCoordinator();
    const bool converter = options != nullptr && *options->GetDngConverterPath() != L'\0';
    ShowRawPreviewWarning(this, !converter && format != kDng, extension.c_str());
  }
  const UINT flags = document_->FormatInfo().flags;
  if (flags & kReducedResolution) ShowReducedResWarning(this);
  if (flags & kLayersLost) ShowNoLayersWarning(this);
  if (KimIsNonRgbColourKind(static_cast<int32_t>(document_->FormatInfo().mode))) ConfirmNonRGBWarning(this, filePath_.c_str(), FALSE);
}

// The open page shown afresh: the selection shown plainly, the renderer on its engine document,
// the scroll bars and the first zoom, the tools without geometry of the page before.
void CKluEditorView::ResetForPage() {
  ResetTools();
  ResetMaskMode();
  document_->BeginUpdate();
  const SIZE size = DocumentSize();
  renderer_.SetDocument(document_->Engine(), GetImageRectInclusive(size, nullptr), InclusiveRect(ClientRect()));
  ResetScrollBars();
  SetZoom(size, GetInitialZoom(), nullptr);
  document_->EndUpdate();
}

void CKluEditorView::OnPageCommand(UINT id) {
  if (!document_->IsOpen()) return;
  const int page = document_->PageNumber();
  const int pages = KimGetPageCount(document_->SourceImage());
  int shown = page;
  if (id == IDM_EDITOR_PREVPAGE && page > 1) shown = page - 1;
  if (id == IDM_EDITOR_NEXTPAGE && page < pages) shown = page + 1;
  if (id == IDM_EDITOR_DELETEPAGE) {
    if (pages < 2 || FAILED(document_->DeletePage())) return;
    shown = std::min(page, pages - 1);
  } else if (shown == page || !LeaveSelection(kSelectionAtPageChange)) {
    return;
  }
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  if (document_->OpenPage(shown) == S_OK) {
    outlineMask_.Invalidate();
    ResetForPage();
    document_->NotifyChanged(0, 0);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  ::SetCursor(previous);
}

void CKluEditorView::UpdatePageCommand(CCmdUI* ui) {
  const int page = document_->IsOpen() ? document_->PageNumber() : 0;
  const int pages = document_->IsOpen() ? KimGetPageCount(document_->SourceImage()) : 0;
  switch (ui->m_nID) {
    case IDM_EDITOR_PREVPAGE:
      ui->Enable(page >= 2);
      break;
    case IDM_EDITOR_NEXTPAGE:
      ui->Enable(page >= 1 && page < pages);
      break;
    default:
      ui->Enable(pages > 1);
      break;
  }
}

void CKluEditorView::WalkFolderOf(const wchar_t* path, IUnknown* browserFolder) {
  CFolderEnumerator::Open(GetAppMediaContext(), path, browserFolder, 0xFFFFFFFF);
}

BOOL CKluEditorView::OpenFile(const wchar_t* path, BOOL* stop) {
  // The folder's list may still hold a file deleted a moment ago.
  if (KIMGetFormatFileNDAW(path) == 0 || !FileExists(path)) return FALSE;
  const HRESULT opened = OpenFile(path);
  if (opened == S_OK) return TRUE;
  *stop = opened != E_FAIL;
  return FALSE;
}

void CKluEditorView::OnFolderStep(UINT id) {
  if (id == IDM_EDITOR_NEXT) {
    Next();
  } else {
    Previous();
  }
}

void CKluEditorView::UpdateFolderStep(CCmdUI* ui) { ui->Enable(ui->m_nID == IDM_EDITOR_NEXT ? HasNext() : HasPrevious()); }

void CKluEditorView::OnOpenCommand(UINT id) {
  switch (id) {
    case IDM_EDITOR_OPEN: {
      wchar_t buffer[MAX_PATH] = {};
      if (OsdDoOpenDialogW(kBitmapFormats, L"OpenSaveDlgs\\EditorOpen", m_hWnd, nullptr, buffer, MAX_PATH) == IDOK &&
          OpenFile(buffer) == S_OK) {
        WalkFolderOf(buffer);
      }
      break;
    }
    case IDM_EDITOR_NEW:
      NewImage();
      break;
    case IDM_EDITOR_RELOAD:
    case IDM_EDITOR_RELOAD_FULLRES:
      Reload(id == IDM_EDITOR_RELOAD_FULLRES);
      break;
    default:
      break;
  }
}

void CKluEditorView::UpdateOpenCommand(CCmdUI* ui) {
  if (ui->m_nID == IDM_EDITOR_RELOAD_FULLRES) {
    ui->Enable((capabilities_ & kCanReloadFullResolution) != 0);
    return;
  }
  if (ui->m_nID == IDM_EDITOR_RELOAD) {
    ui->Enable(document_->IsOpen() && document_->IsModified() && FileExists(filePath_.c_str()));
    return;
  }
  ui->Enable(TRUE);
}

void CKluEditorView::NewImage() {
  CEditorNewDlg dialog(this);
  const INT_PTR answer = dialog.DoModal();
  if (answer == CEditorNewDlg::kFromClipboard) {
    IDataObject* clipboard = nullptr;
    if (SUCCEEDED(::OleGetClipboard(&clipboard)) && clipboard != nullptr) {
      OpenDataObject(clipboard);
      clipboard->Release();
    }
    return;
  }
  if (answer != IDOK) return;
  const int bits = dialog.GetColorDepth() != 0 ? 48 : 24;
  const HIMAGE image = KimCreateImageEx(dialog.GetWidth(), dialog.GetHeight(), bits, 1, 1);
  if (image == 0) {
    ShowMessage(kCannotCreate);
    return;
  }
  KIMFillImageByRGBColor(image, dialog.GetColor());
  OpenImage(image, nullptr);
}

void CKluEditorView::Reload(bool fullResolution) {
  if (!document_->IsOpen() || !FileExists(filePath_.c_str())) return;
  if (document_->IsModified() && AppMessageBoxId(m_hWnd, kReloadQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) {
    return;
  }
  if (!fullResolution) {
    ReloadFromFile();
    return;
  }
  const int usePreview = KimRawGetUseLargeThumb();
  KimRawSetUseLargeThumb(0);
  ReloadFromFile();
  KimRawSetUseLargeThumb(usePreview);
}

void CKluEditorView::ReloadFromFile() {
  document_->MarkSaved();
  const std::wstring path = filePath_;
  OpenFile(path.c_str());
}
