// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's find-and-replace and statistics commands, which open their dialogs on the
// photos concerned (the selected items or, without a selection, all items of the open folder),
// and the signature check of the selected files.
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/item_collection.h"
#include "klu/browser/photo_edits/rating_label_edits.h"
#include "klu/dialogs/find_replace/find_replace_dialog.h"
#include "klu/dialogs/signature_check/signature_check_dialog.h"
#include "klu/dialogs/statistics/statistics_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr UINT kFindAndReplaceCommand = 10047;
constexpr UINT kStatisticsCommand = 10106;
constexpr UINT kSignatureCheckCommand = 10098;
constexpr UINT kCaptionText = 31707, kSubfolderQuestion = 31708;
// Find and replace works on files of the file system whose metadata can be read.
constexpr uint32_t kFindReplaceFlags = KDA_ITEM_ANSWERS_FLAGS | KDA_ITEM_METADATA_READABLE;

std::vector<kp::ComPtr<IKdaItem>> ItemsConcerned(IKdaFolder* folder) {
  int32_t selected = 0;
  if (!folder || FAILED(folder->GetItemCount(&selected, KDA_LIST_SELECTION))) return {};
  return KluItemsOfList(folder, selected > 0 ? KDA_LIST_SELECTION : KDA_LIST_ITEMS);
}

std::vector<IKdaItem*> Pointers(const std::vector<kp::ComPtr<IKdaItem>>& items) {
  std::vector<IKdaItem*> pointers;
  for (const auto& item : items) pointers.push_back(item.Get());
  return pointers;
}

}  // namespace

BOOL CKluBrowser::OnMetadataCommand(UINT id) {
  if (id != kFindAndReplaceCommand && id != kStatisticsCommand && id != kSignatureCheckCommand) return FALSE;
  if (!m_folder.HasFolder()) return TRUE;
  if (id == kFindAndReplaceCommand) {
    OnFindAndReplace();
  } else if (id == kStatisticsCommand) {
    OnStatistics();
  } else {
    OnSignatureCheck();
  }
  return TRUE;
}

// The selected photos, checked with the signature preferences.
void CKluBrowser::OnSignatureCheck() {
  std::vector<std::wstring> files;
  CollectSelectedPhotos(files);
  const CKluCoordinator* options = GetCoordinator();
  CSignatureCheckDlg dialog(this);
  dialog.SetFiles(&files);
  dialog.SetOptions(options == nullptr || options->GetCheckRevoked(), options == nullptr || options->GetCheckSignerOnly());
  dialog.DoModal();
}

void CKluBrowser::OnFindAndReplace() {
  std::vector<kp::ComPtr<IKdaItem>> held;
  {
    WaitCursor wait;
    for (auto& item : ItemsConcerned(m_folder.GetFolder())) {
      uint32_t flags = 0;
      if (SUCCEEDED(item->TestFlags(kFindReplaceFlags, &flags)) && (flags & kFindReplaceFlags) == kFindReplaceFlags) {
        held.push_back(item);
      }
    }
  }
  if (held.empty()) return;
  std::vector<IKdaItem*> items = Pointers(held);
  CDlgFindAndReplace dialog(nullptr);
  dialog.SetItems(GetAppMediaContext(), items.data(), static_cast<int>(items.size()));
  dialog.DoModal();
}

int CKluBrowser::CollectImageItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse,
                                   IKdaItem** items, int capacity, CBrowseProgress* progress) {
  return klu::browser::CollectImageItems(kind, std::move(folder), direct, recurse, items, capacity, progress,
                                         ::GetParent(m_hWnd));
}

void CKluBrowser::OnStatistics() {
  IKdaFolder* const folder = m_folder.GetFolder();
  // The items concerned (N): the selection, else every item; with the photos of the folders
  // among them and of their sub-folders (D).
  const auto [kind, concerned] = klu::browser::ItemsConcernedIn(folder);
  if (concerned == 0) return;
  int withSubfolders = 0;
  {
    const WaitCursor wait;
    withSubfolders = CollectImageItems(kind, kp::ComPtr<IKdaFolder>(folder), nullptr, TRUE, nullptr, 0, nullptr);
  }
  BOOL recurse = FALSE;
  if (withSubfolders != concerned) {
    const int answer = klu::browser::AskForSubfolders(m_hWnd, kSubfolderQuestion, kCaptionText);
    if (answer == IDCANCEL) return;
    recurse = answer == IDYES;
  }
  klu::browser::ItemSlots images(recurse ? withSubfolders : concerned);
  const int collected = CollectImageItems(kind, kp::ComPtr<IKdaFolder>(folder), nullptr, recurse, images.Slots(),
                                          images.Capacity(), nullptr);
  if (collected < 0) return;
  images.Keep(collected);
  {
    const WaitCursor wait;
    images.PrepareForUpdate(m_hWnd);
  }
  if (images.Count() == 0) return;
  CStatisticsDlg dialog(this);
  dialog.items = images.Slots();
  dialog.itemCount = images.Count();
  dialog.DoModal();
}
