// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's GPS commands over the photos concerned: the GPS position removed from the
// selected photos' files after two questions, each failing file asked about; the positions
// exported to a KML or KMZ file, a temporary one opened at once by the desktop's opener.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/browser/item_collection.h"
#include "klu/gps/gps_metadata.h"
#include "klu/gps/kml_export.h"
#include "klu/gps/kml_export_dialog.h"
#include "platform/shell/shell_execute.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/file_ops.h"

namespace {

constexpr UINT kRemoveGpsCommand = 10433, kExportWithDialogCommand = 10043, kExportTemporaryCommand = 10440;
constexpr UINT kNoOpenerText = 30655;
constexpr UINT kRemoveGpsQuestion = 30910, kRemoveGpsCaption = 30911;

// The photos whose format can carry a position; the others are passed over without a word.
std::vector<std::wstring> PhotosTakingGps(const std::vector<std::wstring>& photos) {
  std::vector<std::wstring> kept;
  for (const std::wstring& photo : photos) {
    if (CanRemoveGpsFromFile(photo.c_str())) kept.push_back(photo);
  }
  return kept;
}

// The items concerned whose metadata can be read, in the folder's order; each holds its reference.
std::vector<kp::ComPtr<IKdaItem>> ReadableItems(IKdaFolder* folder) {
  std::vector<kp::ComPtr<IKdaItem>> items;
  const klu::browser::ItemsConcerned concerned = klu::browser::ItemsConcernedIn(folder);
  kp::ComPtr<IKdaFolderEnum> walk;
  if (concerned.count == 0 || FAILED(folder->EnumItems(concerned.kind, TRUE, walk.Put())) || !walk) return items;
  KDAITEM node = nullptr;
  while (walk->Next(&node) == S_OK && node) {
    kp::ComPtr<IKdaItem> item;
    uint32_t flags = 0;
    if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item) continue;
    if (SUCCEEDED(item->TestFlags(KDA_ITEM_METADATA_READABLE, &flags)) && (flags & KDA_ITEM_METADATA_READABLE) != 0) {
      items.push_back(item);
    }
  }
  return items;
}

}  // namespace

BOOL CKluBrowser::OnGpsCommand(UINT id) {
  switch (id) {
    case kRemoveGpsCommand:
      OnRemoveGps();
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
  const std::vector<kp::ComPtr<IKdaItem>> items = ReadableItems(m_folder.GetFolder());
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
  if (!exported) return;
  const auto opened = reinterpret_cast<intptr_t>(ShellExecuteW(m_hWnd, L"open", target.c_str(), nullptr, nullptr, SW_SHOW));
  if (opened == SE_ERR_NOASSOC) AppMessageBoxId(m_hWnd, kNoOpenerText, MB_OK | MB_ICONERROR, -1);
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
