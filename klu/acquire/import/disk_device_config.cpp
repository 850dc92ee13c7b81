// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/disk_device_config.h"

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/acquire/import/disk_device_engine.h"
#include "klu/acquire/import/import_names.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/user.h"

namespace {

// Lets the user pick the source of an import and keeps the last connected volume for the search.
// SplitSources sorts the caller's list into a folder list and a camera list; EnterMode then
// switches the engine's kind, the enabled controls and the check behind OK between the two. The
// caller's list is not written until OnOK, which joins both lists again with the choice in front.
// The engine is shared with the caller, so a change to its kind or source outlasts this dialog,
// however it is closed.
constexpr UINT kBrowseBitmap = 4019, kBrowseTitle = 30278;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr int kFolderMode = 0, kCameraMode = 1;

std::wstring& ArrivedVolume() {
  static std::wstring root;
  return root;
}

std::wstring EntryText(CComboBox& combo, int index) {
  CString text;
  combo.GetLBText(index, text);
  return text.GetString();
}

void AppendEntries(CComboBox& from, CComboBox* to) {
  for (int i = 0; i < from.GetCount(); ++i) to->AddString(EntryText(from, i).c_str());
}

}  // namespace

// A null root clears the note, and the search then has no volume to look in. The string has no
// lock, so both functions belong on one thread.
void NoteArrivedVolume(const wchar_t* root) { ArrivedVolume() = root ? root : L""; }
std::wstring LastArrivedVolume() { return ArrivedVolume(); }

// The engine must not be null, since its kind gives the starting mode. Engine and list are
// borrowed and have to outlive the dialog.
CDiskDeviceConfig::CDiskDeviceConfig(CWnd* parent, CDiskDeviceEngine* engine, CComboBox* sources)
    : CDialog(kTemplate, parent),
      engine_(engine),
      sources_(sources),
      mode_(engine->GetKind() == kCameraSource ? kCameraMode : kFolderMode) {}

BOOL CDiskDeviceConfig::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kNoteId, LoadText(kNoteText).c_str());
  browse_.SubclassDlgItem(kBrowseId, this);
  browse_.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  folders_.SubclassDlgItem(kFolderId, this);
  cameras_.SubclassDlgItem(kCameraId, this);
  // The lists are filled before EnterMode, whose folder check reads the text of the entry selected
  // here.
  SplitSources();
  ::CheckRadioButton(m_hWnd, kCameraModeId, kFolderModeId, mode_ == kCameraMode ? kCameraModeId : kFolderModeId);
  EnterMode(mode_);
  return TRUE;
}

// The import dialog's sources in their order: folders to the folder list, camera names to the
// camera list, the first of each selected.
void CDiskDeviceConfig::SplitSources() {
  for (int i = 0; sources_ && i < sources_->GetCount(); ++i) {
    const std::wstring entry = EntryText(*sources_, i);
    CComboBox& target = CDiskDeviceEngine::ClassifySource(entry.c_str()) == kCameraSource ? cameras_ : folders_;
    target.AddString(entry.c_str());
  }
  for (CComboBox* combo : {static_cast<CComboBox*>(&folders_), static_cast<CComboBox*>(&cameras_)})
    if (combo->GetCount() > 0) combo->SetCurSel(0);
}

void CDiskDeviceConfig::EnterMode(int mode) {
  mode_ = mode;
  engine_->SetKind(mode == kCameraMode ? kCameraSource : kFolderSource);
  // Goes before ValidateFolder, which has the last word on the search button: in folder mode it is
  // switched on here and off again if the folder exists.
  UpdateEnabling();
  if (mode == kCameraMode) {
    ListCameras();
  } else {
    ValidateFolder();
  }
}

void CDiskDeviceConfig::UpdateEnabling() {
  const bool folder = mode_ == kFolderMode;
  for (const int id : {kFolderId, kBrowseId, kSearchId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), folder);
  for (const int id : {kCameraId, kRefreshId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), !folder);
}

// The edit field's text: an entry chosen from the list is put there first.
std::wstring CDiskDeviceConfig::EditText(CComboBox& combo) {
  CString text;
  combo.GetWindowText(text);
  return text.GetString();
}

std::wstring CDiskDeviceConfig::FolderText() { return ImportNormalizedFolder(EditText(folders_)); }

void CDiskDeviceConfig::ValidateFolder() {
  const std::wstring folder = FolderText();
  const BOOL valid = !folder.empty() && engine_->SourceExists(folder.c_str());
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), valid);
  ::EnableWindow(::GetDlgItem(m_hWnd, kSearchId), !valid);
}

// The connected cameras, each put on top as it is found: the last one ends on top, selected.
void CDiskDeviceConfig::ListCameras() {
  // Entries are dropped before ports_, because their item data points at its strings. Each string
  // has its own allocation, so the pointers stay good while the vector grows.
  cameras_.ResetContent();
  ports_.clear();
  std::vector<std::wstring> names, ports;
  engine_->ListCameras(&names, &ports);
  for (size_t i = 0; i < names.size(); ++i) {
    cameras_.AddToHistory(names[i].c_str(), FALSE);
    ports_.push_back(std::make_unique<std::wstring>(ports[i]));
    cameras_.SetItemDataPtr(cameras_.FindStringExact(-1, names[i].c_str()), ports_.back().get());
  }
  UpdateCameraOk();
}

void CDiskDeviceConfig::UpdateCameraOk() {
  const std::wstring name = EditText(cameras_);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !name.empty() && engine_->SourceExists(name.c_str()));
}

void CDiskDeviceConfig::OnBrowse() {
  wchar_t folder[MAX_PATH] = {};
  // The buffer goes in as the folder to start from and is read back as the choice.
  SafeWcsNCpy(folder, EditText(folders_).c_str(), MAX_PATH);
  BrowseForFolder(m_hWnd, kBrowseTitle, folder);
  if (*folder) folders_.AddToHistory(folder, TRUE);
  ValidateFolder();
}

// Only an empty folder text searches: the last connected card for its first photo folder.
void CDiskDeviceConfig::OnSearch() {
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  if (tagKdaContext* context = GetAppMediaContext()) KdaFolderRefreshAll(context);
  KdaCheckForEvents(0);
  // Read after the refresh and the event check, so that a volume noted during them is the one
  // searched.
  const std::wstring root = LastArrivedVolume();
  if (EditText(folders_).empty() && !root.empty()) {
    wchar_t found[MAX_PATH] = {};
    if (FindPhotoFolder(found, root.c_str(), kImportShortPhotoMasks, TRUE) && *found)
      folders_.AddToHistory(found, TRUE);
  }
  ::SetCursor(previous);
  ValidateFolder();
}

BOOL CDiskDeviceConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kFolderId && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    // At CBN_SELCHANGE the edit field still holds the old text, so the chosen entry is written
    // there first; ValidateFolder would otherwise judge the former folder.
    if (code == CBN_SELCHANGE && folders_.GetCurSel() >= 0)
      ::SetWindowTextW(folders_.m_hWnd, EntryText(folders_, folders_.GetCurSel()).c_str());
    ValidateFolder();
    return TRUE;
  }
  if (id == kCameraId && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    if (code == CBN_SELCHANGE && cameras_.GetCurSel() >= 0) {
      const std::wstring name = EntryText(cameras_, cameras_.GetCurSel());
      ::SetWindowTextW(cameras_.m_hWnd, name.c_str());
      engine_->SetSource(name.c_str());
    }
    UpdateCameraOk();
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kFolderModeId:
      EnterMode(kFolderMode);
      return TRUE;
    case kCameraModeId:
      EnterMode(kCameraMode);
      return TRUE;
    case kBrowseId:
      OnBrowse();
      return TRUE;
    case kSearchId:
      OnSearch();
      return TRUE;
    case kRefreshId:
      ListCameras();
      return TRUE;
    case kOtherId:
      // Ends with 5 rather than IDCANCEL, so the import dialog goes on with its source list, which
      // is left as it was.
      EndDialog(kOtherId);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

// The import dialog's sources become all folders, then all cameras, with the choice on top.
void CDiskDeviceConfig::OnOK() {
  sources_->ResetContent();
  AppendEntries(folders_, sources_);
  AppendEntries(cameras_, sources_);
  // The engine's kind decides which field counts. If that field is empty, the joined list is left
  // without a selection.
  std::wstring chosen;
  if (engine_->GetKind() == kFolderSource) chosen = FolderText();
  if (engine_->GetKind() == kCameraSource) chosen = EditText(cameras_);
  if (!chosen.empty()) {
    // An entry already listed is removed before the insert, so it moves instead of appearing
    // twice: /one, /two and a camera, with /two chosen, become /two, /one and the camera.
    const int existing = sources_->FindStringExact(-1, chosen.c_str());
    if (existing >= 0) sources_->DeleteString(existing);
    sources_->InsertString(0, chosen.c_str());
    sources_->SetCurSel(0);
  }
  EndDialog(IDOK);
}
