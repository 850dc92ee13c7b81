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

// The photos collected (under the wait cursor) into slots of their own, each holding its
// reference until the end.
class CollectedPhotos {
 public:
  CollectedPhotos(IKdaFolder* folder, int32_t kind, BOOL recurse, int capacity) : slots_(capacity, nullptr) {
    const WaitCursor wait;
    slots_.resize(klu::browser::CollectFolderItems(kind, kp::ComPtr<IKdaFolder>(folder), nullptr, recurse, slots_.data(), capacity));
  }
  ~CollectedPhotos() {
    for (IKdaItem* item : slots_) item->Release();
  }
  CollectedPhotos(const CollectedPhotos&) = delete;
  CollectedPhotos& operator=(const CollectedPhotos&) = delete;

  std::vector<IKdaItem*>& Items() { return slots_; }

 private:
  std::vector<IKdaItem*> slots_;
};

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
  int32_t selected = 0, concerned = 0;
  if (FAILED(folder->GetItemCount(&selected, KDA_LIST_SELECTION))) return;
  const int32_t kind = selected > 0 ? KDA_LIST_SELECTION_ORDERED : KDA_LIST_ITEMS;
  if (selected > 0) {
    concerned = selected;
  } else if (FAILED(folder->GetItemCount(&concerned, KDA_LIST_ITEMS))) {
    return;
  }
  if (concerned == 0) return;
  int withSubfolders = 0;
  {
    const WaitCursor wait;
    withSubfolders = klu::browser::CollectFolderItems(kind, kp::ComPtr<IKdaFolder>(folder), nullptr, TRUE, nullptr, 0);
  }
  if (withSubfolders == 1 && concerned == 1 && !ConfirmAssignText(this)) return;
  BOOL recurse = FALSE;
  if (withSubfolders != concerned) {
    const int answer = AppMessageBox(m_hWnd, LoadText(kSubfolderQuestion).c_str(),
                                     MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, LoadText(kCaptionText).c_str());
    if (answer == IDCANCEL) return;
    recurse = answer == IDYES;
  }
  CollectedPhotos photos(folder, kind, recurse, recurse ? withSubfolders : concerned);
  std::vector<IKdaItem*>& items = photos.Items();
  if (items.empty()) {
    AppMessageBoxId(m_hWnd, kNothingToAssignText, MB_OK | MB_ICONINFORMATION, 0);
    return;
  }
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* keywords = coordinator != nullptr ? coordinator->GetKeywordsDataFolder(true) : nullptr;
  DoAssignDialog(this, items.data(), static_cast<int>(items.size()), keywords, kPresetKey, IsWithoutFile(folder));
}
