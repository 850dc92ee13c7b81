// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's GPS commands over the photos concerned: the GPS import dialog for the photos
// whose metadata can be written; the GPS position removed from the
// selected photos' files after two questions, each failing file asked about; the positions
// exported to a KML or KMZ file, a temporary one opened at once by the desktop's opener; the
// globe viewer's window and the map of the photos with a position.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/browser/item_collection.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "klu/gps/globe_import_dialog.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/gps/gps_metadata.h"
#include "klu/shell/files/file_access.h"
#include "klu/gps/kml_export.h"
#include "klu/gps/kml_export_dialog.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/file_ops.h"

namespace {

constexpr UINT kGlobeGpsCommand = 10437, kShowOnMapCommand = 10439;
constexpr UINT kImportGpsCommand = 10436, kRemoveGpsCommand = 10433, kExportWithDialogCommand = 10043, kExportTemporaryCommand = 10440;
constexpr UINT kNothingToImportText = 30082;
constexpr UINT kRemoveGpsQuestion = 30910, kRemoveGpsCaption = 30911;

// The photos whose format can carry a position; the others are passed over without a word.
std::vector<std::wstring> PhotosTakingGps(const std::vector<std::wstring>& photos) {
  std::vector<std::wstring> kept;
  for (const std::wstring& photo : photos) {
    if (CanRemoveGpsFromFile(photo.c_str())) kept.push_back(photo);
  }
  return kept;
}

// The items concerned that carry the item flag (files only, when asked), in the folder's order;
// each holds its reference.
std::vector<kp::ComPtr<IKdaItem>> ItemsWithFlag(IKdaFolder* folder, uint32_t flag, bool filesOnly) {
  std::vector<kp::ComPtr<IKdaItem>> items;
  const klu::browser::ItemsConcerned concerned = klu::browser::ItemsConcernedIn(folder);
  kp::ComPtr<IKdaFolderEnum> walk;
  if (concerned.count == 0 || FAILED(folder->EnumItems(concerned.kind, TRUE, walk.Put())) || !walk) return items;
  KDAITEM node = nullptr;
  while (walk->Next(&node) == S_OK && node) {
    kp::ComPtr<IKdaItem> item;
    uint32_t flags = 0;
    if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item) continue;
    int32_t kind = 0;
    if (filesOnly && (FAILED(item->GetKind(&kind)) || kind != KDA_KIND_FILE)) continue;
    if (SUCCEEDED(item->TestFlags(flag, &flags)) && (flags & flag) != 0) items.push_back(item);
  }
  return items;
}

// The file paths of the items, camera RAW files left out unless their XMP side files are read.
std::vector<std::wstring> ImportablePaths(const std::vector<kp::ComPtr<IKdaItem>>& items) {
  std::vector<std::wstring> paths;
  for (const kp::ComPtr<IKdaItem>& item : items) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(item->GetFilePath(path, MAX_PATH)) || !path[0]) continue;
    if (KimGetReadFromAdobeXMP() || !IsDigitalCameraRaw(KIMGetFormatFileNDAW(path))) paths.emplace_back(path);
  }
  return paths;
}

// The globe viewer's window on the photos concerned whose metadata can be written; it lives on
// its own beside the viewer.
void OpenGlobeGps(IKdaFolder* folder, HWND owner, tagKdaContext* context) {
  if (!folder) return;
  const std::vector<std::wstring> paths = ImportablePaths(ItemsWithFlag(folder, KDA_ITEM_METADATA_WRITABLE, true));
  if (paths.empty()) {
    AppMessageBoxId(owner, kNothingToImportText, MB_OK | MB_ICONINFORMATION, -1);
    return;
  }
  std::vector<const wchar_t*> list;
  for (const std::wstring& path : paths) list.push_back(path.c_str());
  auto* const dialog = new CGEImportGPSDlg;
  dialog->AddFiles(context, list.data(), static_cast<int>(list.size()));
  if (!dialog->Create(CGEImportGPSDlg::kTemplate, nullptr)) {
    delete dialog;
    return;
  }
  dialog->DeleteWhenDestroyed();
  dialog->ShowWindow(SW_SHOW);
}

// The map of the photos concerned whose metadata can be read, modal.
void ShowOnMap(IKdaFolder* folder, CWnd* owner, tagKdaContext* context) {
  if (!folder) return;
  const std::vector<kp::ComPtr<IKdaItem>> items = ItemsWithFlag(folder, KDA_ITEM_METADATA_READABLE, false);
  if (items.empty()) return;
  std::vector<IKdaItem*> photos;
  for (const kp::ComPtr<IKdaItem>& item : items) photos.push_back(item.Get());
  CShowGPSDlg dialog(owner);
  dialog.SetItems(context, photos.data(), static_cast<int>(photos.size()));
  dialog.DoModal();
}

}  // namespace

BOOL CKluBrowser::OnGpsCommand(UINT id) {
  switch (id) {
    case kRemoveGpsCommand:
      OnRemoveGps();
      return TRUE;
    case kImportGpsCommand:
      OnImportGps();
      return TRUE;
    case kShowOnMapCommand:
      ShowOnMap(m_folder.HasFolder() ? m_folder.GetFolder() : nullptr, this, GetAppMediaContext());
      return TRUE;
    case kGlobeGpsCommand:
      OpenGlobeGps(m_folder.HasFolder() ? m_folder.GetFolder() : nullptr, m_hWnd, GetAppMediaContext());
      return TRUE;
    case kExportWithDialogCommand:
    case kExportTemporaryCommand:
      ExportGpsList(id == kExportWithDialogCommand);
      return TRUE;
    default:
      return FALSE;
  }
}

void CKluBrowser::ExportGpsList(BOOL withDialog) {
  if (!m_folder.HasFolder()) return;
  const WaitCursor wait;
  const std::vector<kp::ComPtr<IKdaItem>> items = ItemsWithFlag(m_folder.GetFolder(), KDA_ITEM_METADATA_READABLE, false);
  if (items.empty()) return;
  std::vector<IKdaItem*> photos;
  for (const kp::ComPtr<IKdaItem>& item : items) photos.push_back(item.Get());
  const int count = static_cast<int>(photos.size());
  std::wstring target;
  bool exported = false;
  if (withDialog) {
    CGPSExportToKMLDlg dialog(m_folder.GetFolderHandle(), this, photos.front());
    if (dialog.DoModal() != IDOK) return;
    target = dialog.m_strFileName.GetString();
    const auto writer = dialog.m_bKMZ ? ExportGpsToKmz : ExportGpsToKml;
    exported = writer(GetAppMediaContext(), photos.data(), count, target.c_str(), dialog.m_strNameTemplate.GetString(),
                      dialog.m_strDescriptionTemplate.GetString()) != 0;
    // A file the user chose is written only; the temporary file is opened at once.
    if (dialog.m_nUseFile != 0) return;
  } else {
    target = GpsListTemporaryPath(true);
    if (target.empty()) return;
    exported = ExportGpsToKmz(GetAppMediaContext(), photos.data(), count, target.c_str(), L"{T}", L"{D}") != 0;
  }
  if (exported) OpenPositionsFile(m_hWnd, target);
}

void CKluBrowser::OnImportGps() {
  if (!m_folder.HasFolder()) return;
  std::vector<kp::ComPtr<IKdaItem>> items = ItemsWithFlag(m_folder.GetFolder(), KDA_ITEM_METADATA_WRITABLE, true);
  if (items.empty()) {
    AppMessageBoxId(m_hWnd, kNothingToImportText, MB_OK | MB_ICONINFORMATION, -1);
    return;
  }
  std::vector<std::wstring> paths;
  {
    const WaitCursor wait;
    PrepareItemsForUpdate(m_hWnd, items);
    paths = ImportablePaths(items);
  }
  // Candidates that were refused or are RAW files without side files pass without a word.
  if (paths.empty()) return;
  std::vector<const wchar_t*> list;
  for (const std::wstring& path : paths) list.push_back(path.c_str());
  CImportGPSDlg dialog(this);
  dialog.SetItems(GetAppMediaContext(), list.data(), static_cast<int>(list.size()));
  dialog.DoModal();
}

void CKluBrowser::OnRemoveGps() {
  if (!ConfirmChangeOriginal(this)) return;
  if (AppMessageBoxId(m_hWnd, kRemoveGpsQuestion, MB_YESNO | MB_ICONQUESTION, static_cast<int>(kRemoveGpsCaption)) !=
      IDYES) {
    return;
  }
  ItemPathCriteria criteria;
  criteria.needSelection = criteria.images = criteria.targetPaths = true;
  std::vector<std::wstring> photos;
  CollectItemPaths(photos, false, criteria);
  photos = PhotosTakingGps(photos);
  if (photos.empty()) return;
  const WaitCursor wait;
  CBrowserFileLoopPrompts prompts(this, 0, 0);
  // A file whose position could not be removed is asked about, so that no failure passes as done.
  RunPerFileLoop(photos, {.askReadOnly = true, .askOnFailure = true}, prompts, [](const std::wstring& photo) {
    // The user has allowed a read-only file to be changed.
    if (IsReadOnlyFile(photo)) SetFileAttributesW(photo.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RemoveGpsFromFile(photo.c_str()) != FALSE;
  });
}
