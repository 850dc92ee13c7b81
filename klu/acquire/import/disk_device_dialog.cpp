// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/disk_device_dialog.h"

#include <cwchar>

#include "kba/registry.h"
#include "klu/acquire/import/disk_device_camera.h"
#include "klu/acquire/import/disk_device_config.h"
#include "klu/acquire/import/disk_device_preferences.h"
#include "klu/acquire/import/import_names.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// Runs the import window: a source, a destination, a list of the source's photos with check boxes,
// and the settings handed to the engine for a transfer. source_ and destination_ are the values in
// force; the combo boxes show them, and settings_ takes them over when it is saved or compared.
// ApplySource and OnChooseCamera tell the engine of a new source and set source_ before they
// reload the list, update the transfer button and take a snapshot. OnTransfer builds one request
// from these values, and OpenImportDialog passes on the folder it reported.
constexpr wchar_t kSourceHistory[] = L"DiskDeviceSourceFolders";
constexpr wchar_t kDestinationHistory[] = L"DiskDeviceDestFolders";
constexpr wchar_t kThumbnailSizeValue[] = L"ListCtrlThumbnailSize";
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr UINT kCaptionText = 30274, kBrowseSourceTitle = 30278, kBrowseDestinationTitle = 30279;
constexpr UINT kNothingText = 30281, kStatusText = 31383;
constexpr UINT kFolderAloneText = 20559, kWithSubfoldersText = 20576;

// Case is ignored, so /Photos and /photos count as one folder: a change of case alone does not
// reload the list, and no transfer runs between the two.
bool SameText(const std::wstring& a, const std::wstring& b) { return ::wcscasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

CDiskDeviceDlg::CDiskDeviceDlg(CWnd* parent, tagKdaContext* context, const wchar_t* source,
                               const wchar_t* browserFolder, BOOL startedByDevice)
    : CExtDialog(kTemplate, parent),
      context_(context),
      source_(source ? source : L""),
      browserFolder_(browserFolder ? browserFolder : L""),
      startedByDevice_(startedByDevice) {
  strRegistryKey = kImportSettingsKey;
}

CDiskDeviceDlg::~CDiskDeviceDlg() = default;

BOOL CDiskDeviceDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  SetWindowText(LoadText(kCaptionText).c_str());
  list_.EnableCheckBoxes(TRUE);
  list_.EnableDrag(FALSE);
  list_.SetViewMode(kExtListGrid);
  list_.CreateFromPlaceholder(this, kListId, TRUE);
  resizeStack.AddWindow(&list_, 0, 1, 2, 3);
  for (const int id : {kSourceId}) resizeStack.AddWindow(::GetDlgItem(m_hWnd, id), 0, 1, 4, 3);
  resizeStack.AddWindow(::GetDlgItem(m_hWnd, kDestinationId), 4, 1, 2, 3);
  for (const int id : {kBrowseSourceId, kCameraId, 20573, 20574, kSubfolderLabelId})
    resizeStack.AddWindow(::GetDlgItem(m_hWnd, id), 4, 1, 4, 1);
  resizeStack.AddWindow(::GetDlgItem(m_hWnd, kBrowseDestinationId), 2, 1, 2, 1);
  for (const int id : {kNotifyId, kOptionsId, 20565, kPresetsId, kDefaultsId, kDeletePresetId, kSavePresetId})
    resizeStack.AddWindow(::GetDlgItem(m_hWnd, id), 0, 3, 0, 3);
  for (const int id : {kStatusId, kTickAllId, kTickNoneId, kRereadId, kTransferId, static_cast<int>(IDCANCEL)})
    resizeStack.AddWindow(::GetDlgItem(m_hWnd, id), 2, 3, 2, 3);
  resizeStack.AddWindow(::GetDlgItem(m_hWnd, 20572), 0, 3, 2, 3);
  for (CKBitmapButton* button : {&browseSource_, &browseDestination_}) {
    button->SubclassDlgItem(button == &browseSource_ ? kBrowseSourceId : kBrowseDestinationId, this);
    button->SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  }
  sources_.SubclassDlgItem(kSourceId, this);
  destinations_.SubclassDlgItem(kDestinationId, this);
  presets_.SubclassDlgItem(kPresetsId, this);
  deletePreset_.SubclassDlgItem(kDeletePresetId, this);

  MigrateOldImportSettings();
  // The combo box and the button are subclassed before the presets are attached to them. The two
  // choices below come later, because they read settings_ and the folders a preset may have put in
  // place.
  CPresetManager::Attach(this, &presets_, &deletePreset_, kImportSettingsKey, TRUE);
  ChooseDestination();
  ChooseSource();
  // A cancelled question ends the dialog before a photo list is loaded. The preset entries are
  // freed here because this way out does not pass through Close.
  if (!startedByDevice_ && !AskForSource()) {
    FreeItemData();
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const CKluCoordinator* coordinator = GetCoordinator();
  notify_ = coordinator && coordinator->bDeviceChangeNotify;
  ::CheckDlgButton(m_hWnd, kNotifyId, notify_ ? BST_CHECKED : BST_UNCHECKED);
  UpdateLabels();
  RestoreWindowPlacement();
  const int cell = KbaLoadRegIntW(kImportSettingsKey, kThumbnailSizeValue, 100, 0, 0, 0);
  list_.SetItemSize(cell, cell);
  // ReloadList returns at once until this is set, so it stays after the cell size and before the
  // first load.
  initialised_ = true;
  ReloadList();
  UpdateTransferState();
  SnapshotSettings();
  return TRUE;
}

// The browser's folder wins if the settings ask for it, then a destination already set, then the
// top of the history; My Pictures is used only when the history is empty too. With /one and /two
// remembered and nothing set, the result is /one.
void CDiskDeviceDlg::ChooseDestination() {
  if (settings_.dstFolderRadio == kBrowserFolderDestination && !browserFolder_.empty()) destination_ = browserFolder_;
  destinations_.LoadHistory(kDestinationHistory);
  if (!destination_.empty()) {
    destinations_.AddToHistory(destination_.c_str(), TRUE);
  } else if (destinations_.GetCount() == 0) {
    CKluCoordinator* coordinator = GetCoordinator();
    const wchar_t* pictures = coordinator ? coordinator->GetMyPicturesFolder(true) : nullptr;
    destination_ = pictures ? pictures : L"";
    if (!destination_.empty()) destinations_.AddToHistory(destination_.c_str(), FALSE);
  } else {
    CString first;
    destinations_.GetLBText(0, first);
    destination_ = first.GetString();
  }
}

// A source already set comes before the first remembered one. The engine gets it before GetKind is
// asked, since the kind tells whether to search a card and whether the text may be edited.
void CDiskDeviceDlg::ChooseSource() {
  sources_.LoadHistory(kSourceHistory);
  if (!source_.empty()) {
    sources_.AddToHistory(source_.c_str(), TRUE);
  } else if (sources_.GetCount() > 0) {
    CString first;
    sources_.GetLBText(0, first);
    source_ = first.GetString();
  }
  engine_.SetSource(source_.c_str());
  if (startedByDevice_ && engine_.GetKind() == kFolderSource) FindCardPhotoFolder();
  sources_.SetReadOnly(engine_.GetKind() == kCameraSource);
}

// A source that is not there is asked for; FALSE when the user cancels.
bool CDiskDeviceDlg::AskForSource() {
  if (engine_.SourceExists(source_.c_str())) return true;
  CDiskDeviceConfig dialog(this, &engine_, &sources_);
  // Any result but IDCANCEL goes on, including the 5 of the dialog's other button, which leaves
  // the source list unchanged. The text is then given to the engine again, because the dialog may
  // have switched its kind.
  if (dialog.DoModal() == IDCANCEL) return false;
  source_ = ComboText(sources_);
  engine_.SetSource(source_.c_str());
  sources_.SetReadOnly(engine_.GetKind() == kCameraSource);
  return true;
}

// A card's photo folder: a folder of the source history on that card that still holds photos,
// else the first folder with photos below the card's root.
void CDiskDeviceDlg::FindCardPhotoFolder() {
  const std::wstring root = source_;
  wchar_t found[MAX_PATH] = {};
  for (int i = 0; i < sources_.GetCount() && !*found; ++i) {
    CString entry;
    sources_.GetLBText(i, entry);
    const std::wstring remembered = entry.GetString();
    // Only entries below the root pass; the root itself is left to the search after the loop. For
    // /media/card, the entry /media/card/DCIM has a slash at index 11 and passes, while
    // /media/card2/DCIM has a 2 there and is skipped. A root that ends in a slash needs no such
    // check.
    if (remembered.size() <= root.size() || remembered.compare(0, root.size(), root) != 0) continue;
    if (remembered[root.size()] != L'/' && root.back() != L'/') continue;
    FindPhotoFolder(found, remembered.c_str(), kImportPhotoMasks, FALSE);
  }
  if (!*found) FindPhotoFolder(found, root.c_str(), kImportPhotoMasks, TRUE);
  if (!*found) return;
  source_ = found;
  sources_.AddToHistory(found, TRUE);
  engine_.SetSource(found);
}

// The present folders go into the defaults, so choosing the defaults resets the options but keeps
// the source and destination.
void CDiskDeviceDlg::LoadSettings(CString key, BOOL useDefaults, BOOL) {
  ImportSettings defaults;
  defaults.srcFolder = source_;
  defaults.dstFolder = destination_;
  settings_ = defaults;
  if (!useDefaults) LoadImportSettings(key.GetString(), &settings_);
}

void CDiskDeviceDlg::SaveSettings(CString key, BOOL) {
  settings_.srcFolder = source_;
  settings_.dstFolder = destination_;
  SaveImportSettings(key.GetString(), settings_);
  sources_.SaveHistory();
  destinations_.SaveHistory();
}

// A dialog opened for a device keeps its source, whatever the preset names. Empty folders in the
// preset change nothing, and a combo box without a window yet is left for ChooseSource or
// ChooseDestination to fill.
void CDiskDeviceDlg::OnPresetApplied() {
  if (!startedByDevice_ && !settings_.srcFolder.empty()) {
    source_ = settings_.srcFolder;
    if (sources_.m_hWnd) sources_.AddToHistory(source_.c_str(), TRUE);
  }
  if (!settings_.dstFolder.empty()) {
    destination_ = settings_.dstFolder;
    if (destinations_.m_hWnd) destinations_.AddToHistory(destination_.c_str(), TRUE);
  }
  UpdateLabels();
}

void CDiskDeviceDlg::UpdateLabels() {
  if (!m_hWnd) return;
  wchar_t label[MAX_PATH] = {};
  ::GetDlgItemTextW(m_hWnd, kSourceLabelId, label, MAX_PATH);
  std::wstring text = label;
  // The label keeps its part up to the first colon and space and gets a new ending, so repeated
  // calls do not pile up texts: in "Source: old" the colon is at 6 and the first 8 characters
  // stay.
  const size_t colon = text.find(L": ");
  text = (colon == std::wstring::npos ? text : text.substr(0, colon + 2)) +
         LoadText(settings_.loadRecursive ? kWithSubfoldersText : kFolderAloneText);
  ::SetDlgItemTextW(m_hWnd, kSourceLabelId, text.c_str());
  ::SetDlgItemTextW(m_hWnd, kSubfolderLabelId,
                    settings_.dstSubFolderRadio != kNoSubfolder ? settings_.subfolderText.c_str() : L"");
}

// source_ and settings_ have to be current by now, since both are read here. Deleting the items
// drops their ticks too, so callers follow with UpdateTransferState.
void CDiskDeviceDlg::ReloadList() {
  if (!initialised_) return;
  tagKdaContext* context = context_ ? context_ : GetAppMediaContext();
  if (context) list_.EnableMediaNotifications(context, settings_.loadThumbnails);
  list_.DeleteAllItems();
  engine_.LoadList(m_hWnd, &list_, source_.c_str(), settings_.loadThumbnails, settings_.loadRecursive);
  if (list_.GetItemCount() > 0) list_.SortItems();
  list_.RecalcLayout();
  list_.Invalidate(FALSE);
}

bool CDiskDeviceDlg::TransferEnabled() {
  return list_.GetCheckedCount() > 0 && !source_.empty() && !destination_.empty() && !SameText(source_, destination_);
}

void CDiskDeviceDlg::UpdateTransferState() {
  const std::wstring status =
      LoadTextFilled(kStatusText, {std::to_wstring(list_.GetCheckedCount()), std::to_wstring(list_.GetItemCount())});
  ::SetDlgItemTextW(m_hWnd, kStatusId, status.c_str());
  ::EnableWindow(::GetDlgItem(m_hWnd, kTransferId), TransferEnabled());
}

void CDiskDeviceDlg::SnapshotSettings() {
  settings_.srcFolder = source_;
  settings_.dstFolder = destination_;
  notify_ = ::IsDlgButtonChecked(m_hWnd, kNotifyId) == BST_CHECKED;
  // A copy is compared, so that its folders can be blanked without losing them in settings_. With
  // no source in the snapshot and /card in force, the copy's source is cleared and no change is
  // seen; a later move from /card to /other is one.
  ImportSettings compared = settings_;
  // A source or destination counts only once the snapshot has one.
  if (snapshot_.srcFolder.empty()) compared.srcFolder.clear();
  if (snapshot_.dstFolder.empty()) compared.dstFolder.clear();
  if (!(compared == snapshot_) || notify_ != notifySnapshot_) UpdateDeleteButton();
  snapshot_ = settings_;
  notifySnapshot_ = notify_;
}

std::wstring CDiskDeviceDlg::ComboText(CHistoryComboBox& combo) { return ComboGetCurrentText(combo).GetString(); }

void CDiskDeviceDlg::ApplySource(const std::wstring& text) {
  // CBN_KILLFOCUS leads here even when nothing was edited. Equal texts return early, so leaving
  // the field does not reread the source and lose the ticks.
  if (SameText(text, source_)) return;
  // A camera's name is not a path and is kept as it is.
  const std::wstring normalized =
      CDiskDeviceEngine::ClassifySource(text.c_str()) == kFolderSource ? ImportNormalizedFolder(text) : text;
  engine_.SetSource(normalized.c_str());
  sources_.AddToHistory(normalized.c_str(), TRUE);
  sources_.SetReadOnly(engine_.GetKind() == kCameraSource);
  source_ = normalized;
  ReloadList();
  UpdateTransferState();
  SnapshotSettings();
}

void CDiskDeviceDlg::ApplyDestination(const std::wstring& text) {
  if (SameText(text, destination_)) return;
  const std::wstring normalized = ImportNormalizedFolder(text);
  destinations_.AddToHistory(normalized.c_str(), TRUE);
  destination_ = normalized;
  // ReloadList uses nothing of the destination, so the photos and their ticks stay; only the
  // button and the snapshot have to follow.
  UpdateTransferState();
  SnapshotSettings();
}

void CDiskDeviceDlg::OnBrowseSource() {
  wchar_t folder[MAX_PATH] = {};
  SafeWcsNCpy(folder, engine_.GetKind() == kFolderSource ? source_.c_str() : L"", MAX_PATH);
  if (BrowseForFolder(m_hWnd, kBrowseSourceTitle, folder) && *folder) {
    engine_.SetKind(kFolderSource);
    ApplySource(folder);
    return;
  }
  list_.SortItems();
  list_.Invalidate(FALSE);
}

void CDiskDeviceDlg::OnBrowseDestination() {
  wchar_t folder[MAX_PATH] = {};
  SafeWcsNCpy(folder, destination_.c_str(), MAX_PATH);
  const BOOL chosen = BrowseForFolder(m_hWnd, kBrowseDestinationTitle, folder) && *folder;
  if (chosen) ApplyDestination(folder);
  list_.SortItems();
  list_.Invalidate(FALSE);
}

void CDiskDeviceDlg::OnChooseCamera() {
  CDiskDeviceCamera dialog(this, &engine_);
  // An empty name means that nothing was selected and leaves the source alone. Picking the camera
  // already in use reads its list again, as there is no test for an equal name like the one in
  // ApplySource.
  if (dialog.DoModal() != IDOK || dialog.GetChosenName().empty()) return;
  const std::wstring name = dialog.GetChosenName();
  sources_.AddToHistory(name.c_str(), TRUE);
  sources_.SetReadOnly(TRUE);
  engine_.SetSource(name.c_str());
  source_ = name;
  ReloadList();
  UpdateTransferState();
  SnapshotSettings();
}

void CDiskDeviceDlg::OnOptions() {
  CDiskDevicePreferences dialog(this, settings_);
  if (dialog.DoModal() != IDOK) return;
  const ImportSettings before = settings_;
  settings_ = dialog.Settings();
  SnapshotSettings();
  SaveLastUsed();
  // Switching thumbnails on needs a reload to fetch them, switching them off does not. The
  // subfolder option changes the set of photos either way.
  if ((settings_.loadThumbnails && !before.loadThumbnails) || settings_.loadRecursive != before.loadRecursive) {
    ReloadList();
    UpdateTransferState();
  }
  UpdateLabels();
}

void CDiskDeviceDlg::OnTransfer() {
  // The texts are applied first, since an edit may not have been followed by a loss of focus yet.
  // A new source reloads the list, so the check that something is ticked has to come after.
  ApplySource(ComboText(sources_));
  ApplyDestination(ComboText(destinations_));
  UpdateTransferState();
  if (!TransferEnabled()) return;
  std::wstring path = destination_;
  const bool dated = settings_.dstSubFolderRadio != kNoSubfolder;
  // With /photos and the text Holiday the path is /photos/Holiday/, which is normalised below
  // before the closing slash is added.
  if (dated) path += L"/" + settings_.subfolderText + L"/";
  // A template that leads out of the destination (a stored one: the options refuse them) is
  // refused as a folder that cannot be made.
  const bool contained = !dated || IsContainedFolderTemplate(settings_.subfolderText);
  const std::wstring normalized = contained ? ImportNormalizedFolder(path) : std::wstring();
  if (normalized.empty()) {
    RefuseImportFolder(m_hWnd, path);
    return;
  }
  const std::wstring destination = normalized + L"/";
  // The request borrows its texts: the destination is a local string and the others are members,
  // so they have to stay unchanged until Transfer returns.
  DiskDeviceTransfer request;
  request.owner = m_hWnd;
  request.operation = 6;
  request.source = source_.c_str();
  request.destination = destination.c_str();
  request.list = &list_;
  request.excludeExisting = settings_.excludeExistingItems;
  request.subfolderByTransferDate = settings_.dstSubFolderRadio == kSubfolderByTransferDate;
  request.subfolderByPhotoDate = settings_.dstSubFolderRadio == kSubfolderByPhotoDate;
  request.rotate = settings_.transformByExif;
  request.readOnly = settings_.setReadOnly;
  request.authorOn = settings_.author;
  request.authorText = settings_.authorText.c_str();
  request.copyrightOn = settings_.copyright;
  request.copyrightText = settings_.copyrightText.c_str();
  request.nameCase = settings_.deviceFilenameConv;
  const int result = engine_.Transfer(&request);
  if (result == kImportNothing) {
    AppMessageBox(m_hWnd, LoadText(kNothingText).c_str(), MB_OK | MB_ICONINFORMATION, LoadText(kCaptionText).c_str());
    return;
  }
  if (result != kImportDone) return;  // the copy engine has told why
  // If the engine reports no folder, the destination stands in, without its subfolder. Only a
  // finished transfer gets this far, so one that failed or found nothing changes neither the
  // reported folder nor the last used settings.
  SafeWcsNCpy(reportedFolder_, *request.reportedFolder ? request.reportedFolder : destination_.c_str(), MAX_PATH);
  SaveLastUsed();
  if (settings_.closeAfterTransfer) Close(IDOK);
}

// Closing keeps the cell size and the notification option and frees the presets' entries,
// while the controls are still there.
void CDiskDeviceDlg::Close(int result) {
  KbaSaveRegIntW(kImportSettingsKey, kThumbnailSizeValue, list_.GetItemSize().cx, 0);
  if (CKluCoordinator* coordinator = GetCoordinator())
    coordinator->bDeviceChangeNotify = ::IsDlgButtonChecked(m_hWnd, kNotifyId) == BST_CHECKED;
  FreeItemData();
  EndDialog(result);
}

BOOL CDiskDeviceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kSourceId && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) {
    ApplySource(ComboText(sources_));
    return TRUE;
  }
  if (id == kDestinationId && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) {
    ApplyDestination(ComboText(destinations_));
    return TRUE;
  }
  if (id == kPresetsId && code == CBN_SELCHANGE) {
    // The preset may replace source_ through OnPresetApplied, which does not tell the engine, so
    // the engine is given it before the list is reloaded.
    ApplySelected();
    engine_.SetSource(source_.c_str());
    sources_.SetReadOnly(engine_.GetKind() == kCameraSource);
    ReloadList();
    UpdateTransferState();
    return TRUE;
  }
  if (code != BN_CLICKED) return CExtDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kTransferId:
      OnTransfer();
      return TRUE;
    case kTickAllId:
    case kTickNoneId:
      // The counts and the button are brought up to date once after the loop, whatever the list
      // itself reports for each tick.
      for (int i = 0; i < list_.GetItemCount(); ++i) list_.SetItemCheck(i, id == kTickAllId ? 1 : 0);
      list_.Invalidate(FALSE);
      UpdateTransferState();
      return TRUE;
    case kRereadId:
      ReloadList();
      UpdateTransferState();
      return TRUE;
    case kBrowseSourceId:
      OnBrowseSource();
      return TRUE;
    case kBrowseDestinationId:
      OnBrowseDestination();
      return TRUE;
    case kCameraId:
      OnChooseCamera();
      return TRUE;
    case kOptionsId:
      OnOptions();
      return TRUE;
    case kSavePresetId:
      SaveAs();
      return TRUE;
    case kDeletePresetId:
    case kDefaultsId:
      id == kDefaultsId ? SelectDefault() : DeleteSelected();
      engine_.SetSource(source_.c_str());
      ReloadList();
      UpdateTransferState();
      return TRUE;
    case kNotifyId:
      SnapshotSettings();
      return TRUE;
    default:
      return CExtDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CDiskDeviceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A tick set in the list changes the count and perhaps the button; the message still goes on to
  // the base class.
  if (message == WM_EXTLIST_NOTIFY && HIWORD(wParam) == kExtListCheckToggled) UpdateTransferState();
  return CExtDialog::WindowProc(message, wParam, lParam);
}

// The folder may be null. It is cleared first, so it stays empty after a cancel, without a
// finished transfer, or when the reported folder no longer exists. The dialog object outlives its
// window, so the folder can still be read after DoModal.
INT_PTR OpenImportDialog(CWnd* owner, const wchar_t* source, const wchar_t* browserFolder, BOOL startedByDevice,
                         std::wstring* folder) {
  CDiskDeviceDlg dialog(owner, GetAppMediaContext(), source, browserFolder, startedByDevice);
  const INT_PTR result = dialog.DoModal();
  if (folder) folder->clear();
  if (result != IDCANCEL && folder && *dialog.GetReportedFolder() &&
      ::GetFileAttributesW(dialog.GetReportedFolder()) != INVALID_FILE_ATTRIBUTES)
    *folder = dialog.GetReportedFolder();
  return result;
}
