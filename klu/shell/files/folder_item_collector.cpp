// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/folder_item_collector.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/shell/files/folder_identity.h"
#include "klu/shell/files/folder_object.h"

namespace {

// The flags that ask a folder for its own item.
constexpr uint32_t kOwnItem = 5;
// The filter bit that lists folders.
constexpr uint32_t kFolderFilterBit = 0x1;

struct Collection {
  int scope;
  BOOL includeFiles;
  CollectCancelCallback cancel;
  void* data;
  // The folders entered, as the file system knows them: the folder model follows links to
  // folders, so a link back up or beside would otherwise be walked again, or for ever.
  std::set<FolderIdentity> entered;
  bool Cancelled() const { return cancel && cancel(data) != 0; }
  // False when the folder was entered already (or cannot be told).
  bool Enter(const wchar_t* path) {
    const std::optional<FolderIdentity> identity = FolderIdentityOf(path);
    return identity && entered.insert(*identity).second;
  }
};

void Add(CCollectedItems* list, const wchar_t* path, IKdaItem* item) {
  item->AddRef();
  list->SetAtGrow(list->GetSize(), SCollectedItem{new std::wstring(path), item});
}

// Appends the folder's items and its subfolders' to the list; `limit` counts down (-1: none).
void Collect(Collection& collection, IUnknown* folder, int levels, int* limit, BOOL includeFolder,
             CCollectedItems* list) {
  IUnknown* listed = folder;
  IUnknown* duplicate = nullptr;
  if (collection.scope == kCollectWithSubfolders && !(KdaFolderGetFilter(folder) & kFolderFilterBit)) {
    duplicate = KdaFolderDuplicate(folder, TRUE);
    if (duplicate) {
      KdaFolderAdvise(duplicate, nullptr);
      KdaFolderSetFilter(duplicate, KdaFolderGetFilter(duplicate) | kFolderFilterBit);
      KdaCheckForEvents(0);
      listed = duplicate;
    }
  }
  const kp::ComPtr<IKdaFolder> object = FolderObject(listed);
  kp::ComPtr<IKdaFolderEnum> items;
  const int32_t which = collection.scope == kCollectSelection ? KDA_LIST_SELECTION_ORDERED : KDA_LIST_ITEMS;
  if (object && SUCCEEDED(object->EnumItems(which, TRUE, items.Put())) && items) {
    wchar_t path[MAX_PATH] = {};
    kp::ComPtr<IKdaItem> own;
    if (SUCCEEDED(object->GetItem(nullptr, own.Put(), kOwnItem)) && SUCCEEDED(own->GetFilePath(path, MAX_PATH))) {
      collection.Enter(path);
      if (includeFolder && *limit != 0) {
        Add(list, path, own.Get());
        if (*limit > 0) --*limit;
      }
    }
    std::vector<KDAITEM> subfolders;
    KDAITEM node = nullptr;
    while (*limit != 0 && !collection.Cancelled() && items->Next(&node) == S_OK && node) {
      kp::ComPtr<IKdaItem> item;
      int32_t kind = 0;
      if (FAILED(object->GetItem(node, item.Put(), 0)) || FAILED(item->GetKind(&kind))) continue;
      if (kind == KDA_KIND_FILE && collection.includeFiles) {
        if (FAILED(item->GetFilePath(path, MAX_PATH))) continue;
        Add(list, path, item.Get());
        if (*limit > 0) --*limit;
      } else if (kind == KDA_KIND_FOLDER && collection.scope == kCollectWithSubfolders && levels != 0) {
        uint32_t flags = 0;
        item->TestFlags(KDA_ITEM_LINK, &flags);
        if (!(flags & KDA_ITEM_LINK) && SUCCEEDED(item->GetFilePath(path, MAX_PATH)) && collection.Enter(path)) {
          subfolders.push_back(node);
        }
      }
    }
    for (const KDAITEM subfolder : subfolders) {
      if (*limit == 0 || collection.Cancelled()) break;
      IUnknown* sub = KdaFolderOpenFromItem(listed, subfolder, FALSE);
      if (!sub) continue;
      KdaFolderForceRescan(sub);
      if (const kp::ComPtr<IKdaFolder> subObject = FolderObject(sub)) subObject->CheckForEvents();
      Collect(collection, sub, levels - 1, limit, includeFolder, list);
      KdaFolderClose(sub);
    }
  }
  if (duplicate) KdaFolderClose(duplicate);
}

}  // namespace

CCollectedItems* CollectFolderItems(int scope, IUnknown* folder, int, int levels, int limit, BOOL includeFiles,
                                    BOOL includeFolder, CollectCancelCallback cancel, void* callbackData) {
  Collection collection{scope, includeFiles, cancel, callbackData, {}};
  if (collection.Cancelled() || !folder || limit == 0) return nullptr;
  auto* list = new CCollectedItems();
  Collect(collection, folder, levels, &limit, includeFolder, list);
  if (collection.Cancelled() || list->GetSize() == 0) {
    FreeCollectedItems(list);
    return nullptr;
  }
  return list;
}

void FreeCollectedItems(CCollectedItems* list) {
  if (!list) return;
  for (int i = 0; i < list->GetSize(); ++i) {
    delete (*list)[i].path;
    (*list)[i].item->Release();
  }
  delete list;
}
