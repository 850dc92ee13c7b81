// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's find-and-replace and statistics commands: each opens its dialog on the photos
// concerned, the selected items or, without a selection, all items of the open folder.
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/photo_edits/rating_label_edits.h"
#include "klu/dialogs/find_replace/find_replace_dialog.h"
#include "klu/dialogs/statistics/statistics_dialog.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr UINT kFindAndReplaceCommand = 10047;
constexpr UINT kStatisticsCommand = 10106;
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
  if (id != kFindAndReplaceCommand && id != kStatisticsCommand) return FALSE;
  if (!m_folder.HasFolder()) return TRUE;
  if (id == kFindAndReplaceCommand) {
    OnFindAndReplace();
  } else {
    OnStatistics();
  }
  return TRUE;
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

void CKluBrowser::OnStatistics() {
  std::vector<kp::ComPtr<IKdaItem>> held;
  std::vector<IKdaItem*> images;
  {
    WaitCursor wait;
    held = ItemsConcerned(m_folder.GetFolder());
    images = KluKeepRasterFiles(Pointers(held));
  }
  if (images.empty()) return;
  CStatisticsDlg dialog(this);
  dialog.items = images.data();
  dialog.itemCount = static_cast<int>(images.size());
  dialog.DoModal();
}
