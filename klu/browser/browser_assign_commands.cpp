// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's text assignment command: the batch assignment dialog on the photos concerned,
// the selected items or, without a selection, all items of the open folder, and on request the
// photos of the folders among them and of their sub-folders.
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/item_collection.h"
#include "klu/dialogs/assign/assign_dialog.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/dialog.h"

namespace {

constexpr UINT kAssignTextCommand = 10013;
constexpr UINT kCaptionText = 31687, kSubfolderQuestion = 31689, kNothingToAssignText = 30079;
constexpr wchar_t kPresetKey[] = L"Dialogs\\AssignText";
// IKdaFolder::GetItem's flags for the folder's own item.
constexpr uint32_t kOwnItem = 5;

// A folder that shows no files of its own (a search result, an album): its photos are taken
// when their metadata can be read.
bool IsWithoutFile(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  wchar_t path[MAX_PATH] = {};
  return FAILED(folder->GetItem(nullptr, own.Put(), kOwnItem)) || !own || FAILED(own->GetFilePath(path, MAX_PATH)) ||
         path[0] == L'\0';
}

}  // namespace

BOOL CKluBrowser::OnAssignCommand(UINT id) {
  if (id != kAssignTextCommand) return FALSE;
  if (m_folder.HasFolder()) OnAssignText();
  return TRUE;
}

void CKluBrowser::OnAssignText() {
  IKdaFolder* folder = m_folder.GetFolder();
  // The items concerned (N): the selection, else every item; with the photos of the folders
  // among them and of their sub-folders (D).
  const auto [kind, concerned] = klu::browser::ItemsConcernedIn(folder);
  if (concerned == 0) return;
  int withSubfolders = 0;
  {
    const WaitCursor wait;
    withSubfolders = klu::browser::CollectFolderItems(kind, kp::ComPtr<IKdaFolder>(folder), nullptr, TRUE, nullptr, 0);
  }
  if (withSubfolders == 1 && concerned == 1 && !ConfirmAssignText(this)) return;
  BOOL recurse = FALSE;
  if (withSubfolders != concerned) {
    const int answer = klu::browser::AskForSubfolders(m_hWnd, kSubfolderQuestion, kCaptionText);
    if (answer == IDCANCEL) return;
    recurse = answer == IDYES;
  }
  klu::browser::ItemSlots photos(recurse ? withSubfolders : concerned);
  {
    const WaitCursor wait;
    photos.Keep(klu::browser::CollectFolderItems(kind, kp::ComPtr<IKdaFolder>(folder), nullptr, recurse,
                                                 photos.Slots(), photos.Capacity()));
  }
  if (photos.Count() == 0) {
    AppMessageBoxId(m_hWnd, kNothingToAssignText, MB_OK | MB_ICONINFORMATION, 0);
    return;
  }
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* keywords = coordinator != nullptr ? coordinator->GetKeywordsDataFolder(true) : nullptr;
  DoAssignDialog(this, photos.Slots(), photos.Count(), keywords, kPresetKey, IsWithoutFile(folder));
}
