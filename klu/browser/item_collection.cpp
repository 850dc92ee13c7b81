// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/item_collection.h"

namespace klu::browser {

namespace {

constexpr uint32_t kTestedFlags = KDA_ITEM_METADATA_WRITABLE | KDA_ITEM_METADATA_READABLE;

bool FolderHasNoFile(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  uint32_t flags = 0;
  if (FAILED(folder->GetItem(nullptr, own.Put(), kOwnItemFlags)) || !own) return false;
  return SUCCEEDED(own->TestFlags(KDA_ITEM_NO_FILE_PATH, &flags)) && (flags & KDA_ITEM_NO_FILE_PATH);
}

bool Qualifies(IKdaItem* item, bool folderWithoutFile) {
  uint32_t flags = 0;
  if (FAILED(item->TestFlags(kTestedFlags, &flags))) return false;
  return (flags & KDA_ITEM_METADATA_WRITABLE) || (folderWithoutFile && (flags & KDA_ITEM_METADATA_READABLE));
}

// The folder of a folder item, loaded; null when it cannot be had.
kp::ComPtr<IKdaFolder> LoadedFolderOf(IKdaFolder* folder, KDAITEM node) {
  kp::ComPtr<IKdaFolder> sub;
  if (FAILED(folder->BindItemToObject(node, IID_IKdaFolder, sub.PutVoid(), FALSE)) || !sub) return nullptr;
  sub->Refresh();
  sub->CheckForEvents();
  return sub;
}

}  // namespace

int CollectFolderItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                       int capacity) {
  if (direct) *direct = 0;
  if (!folder) return 0;
  const bool folderWithoutFile = FolderHasNoFile(folder.Get());
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(folder->EnumItems(kind, TRUE, walk.Put())) || !walk) return 0;
  int own = 0, filled = 0, below = 0;
  KDAITEM node = nullptr;
  while (!(items && filled >= capacity)) {
    if (walk->Next(&node) != S_OK || !node) break;
    kp::ComPtr<IKdaItem> item;
    int32_t itemKind = 0;
    if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item || FAILED(item->GetKind(&itemKind))) break;
    if (itemKind == KDA_KIND_FILE && Qualifies(item.Get(), folderWithoutFile)) {
      ++own;
      if (items) {
        if (items[filled]) items[filled]->Release();
        items[filled++] = item.Detach();
      }
    } else if (itemKind == KDA_KIND_FOLDER && recurse) {
      kp::ComPtr<IKdaFolder> sub = LoadedFolderOf(folder.Get(), node);
      if (!sub) continue;
      if (items) {
        filled += CollectFolderItems(KDA_LIST_ITEMS, std::move(sub), nullptr, recurse, items + filled, capacity - filled);
      } else {
        below += CollectFolderItems(KDA_LIST_ITEMS, std::move(sub), nullptr, recurse, nullptr, 0);
      }
    }
  }
  if (items) {
    if (direct) *direct = filled;
    return filled;
  }
  if (direct) *direct = own;
  return own + below;
}

}  // namespace klu::browser
