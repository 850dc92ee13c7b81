// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's text assignment command: the batch assignment dialog on the photos concerned,
// the selected items or, without a selection, all items of the open folder, and on request the
// photos of the folders among them and of their sub-folders.
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/assign/assign_dialog.h"
#include "klu/shell/files/folder_item_collector.h"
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

using Items = std::vector<kp::ComPtr<IKdaItem>>;

// A folder that shows no files of its own (a search result, an album): its photos are taken
// when their metadata can be read.
bool IsWithoutFile(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  wchar_t path[MAX_PATH] = {};
  return FAILED(folder->GetItem(nullptr, own.Put(), kOwnItem)) || !own || FAILED(own->GetFilePath(path, MAX_PATH)) ||
         path[0] == L'\0';
}

// A photo whose metadata the assignment can write.
bool Qualifies(IKdaItem* item, bool folderWithoutFile) {
  uint32_t flags = 0;
  if (FAILED(item->TestFlags(KDA_ITEM_METADATA_WRITABLE | KDA_ITEM_METADATA_READABLE, &flags))) return false;
  return (flags & KDA_ITEM_METADATA_WRITABLE) || (folderWithoutFile && (flags & KDA_ITEM_METADATA_READABLE));
}

// The items concerned: how many there are, the photos among them and, apart, the photos of
// the folders among them and of their sub-folders.
struct Concerned {
  int count = 0;
  Items direct;
  Items nested;
};

void CollectNested(IKdaFolder* folder, KDAITEM node, Items& nested) {
  IUnknown* sub = KdaFolderOpenFromItem(folder, node, FALSE);
  if (sub == nullptr) return;
  // The sub-folder lists its files before they are collected.
  KdaFolderForceRescan(sub);
  kp::ComPtr<IKdaFolder> listed;
  if (SUCCEEDED(sub->QueryInterface(IID_IKdaFolder, listed.PutVoid())) && listed) listed->CheckForEvents();
  if (CCollectedItems* list = CollectFolderItems(kCollectWithSubfolders, sub, 0, -1, -1, TRUE, FALSE, nullptr, nullptr)) {
    for (int i = 0; i < list->GetSize(); ++i) {
      if (Qualifies((*list)[i].item, false)) nested.emplace_back((*list)[i].item);
    }
    FreeCollectedItems(list);
  }
  KdaFolderClose(sub);
}

Concerned ItemsConcerned(IKdaFolder* folder) {
  Concerned concerned;
  int32_t selected = 0;
  if (FAILED(folder->GetItemCount(&selected, KDA_LIST_SELECTION))) return concerned;
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(folder->EnumItems(selected > 0 ? KDA_LIST_SELECTION_ORDERED : KDA_LIST_ITEMS, TRUE, walk.Put())) || !walk) {
    return concerned;
  }
  const bool withoutFile = IsWithoutFile(folder);
  for (KDAITEM node = nullptr; walk->Next(&node) == S_OK && node;) {
    kp::ComPtr<IKdaItem> item;
    int32_t kind = 0;
    if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item || FAILED(item->GetKind(&kind))) break;
    ++concerned.count;
    if (kind == KDA_KIND_FILE && Qualifies(item.Get(), withoutFile)) concerned.direct.push_back(item);
    if (kind == KDA_KIND_FOLDER) CollectNested(folder, node, concerned.nested);
  }
  return concerned;
}

}  // namespace

BOOL CKluBrowser::OnAssignCommand(UINT id) {
  if (id != kAssignTextCommand) return FALSE;
  if (m_folder.HasFolder()) OnAssignText();
  return TRUE;
}

void CKluBrowser::OnAssignText() {
  IKdaFolder* folder = m_folder.GetFolder();
  Concerned concerned;
  {
    const WaitCursor wait;
    concerned = ItemsConcerned(folder);
  }
  if (concerned.count == 0) return;
  const int withSubfolders = static_cast<int>(concerned.direct.size() + concerned.nested.size());
  if (withSubfolders == 1 && concerned.count == 1 && !ConfirmAssignText(this)) return;
  Items chosen = concerned.direct;
  if (withSubfolders != concerned.count) {
    const int answer = AppMessageBox(m_hWnd, LoadText(kSubfolderQuestion).c_str(),
                                     MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, LoadText(kCaptionText).c_str());
    if (answer == IDCANCEL) return;
    if (answer == IDYES) chosen.insert(chosen.end(), concerned.nested.begin(), concerned.nested.end());
  }
  if (chosen.empty()) {
    AppMessageBoxId(m_hWnd, kNothingToAssignText, MB_OK | MB_ICONINFORMATION, 0);
    return;
  }
  std::vector<IKdaItem*> items;
  for (const auto& item : chosen) items.push_back(item.Get());
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* keywords = coordinator != nullptr ? coordinator->GetKeywordsDataFolder(true) : nullptr;
  DoAssignDialog(this, items.data(), static_cast<int>(items.size()), keywords, kPresetKey, IsWithoutFile(folder));
}
