// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnails of a folder's items: requests for the items the browser shows, results that
// come back from the media worker, background prefetching and reloads after a change.
#include "kba/cache_manager.h"
#include "kba/media/media_context.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media/preview_settings.h"
#include "kba/media/shell_item.h"
#include "kba/media/virtual_folder_internal.h"

namespace {

constexpr int32_t kLoadThumbnail = 2;
constexpr int32_t kLoadCachedThumbnail = 6;
constexpr int32_t kLoadBackgroundThumbnail = 7;
constexpr uint32_t kPreviewCanThumbnail = 0x2;
constexpr uint32_t kOperationGaveUpBusy = 0x8;

bool CanThumbnail(IKdaItem* item) {
  uint32_t previewFlags = 0;
  item->GetImageInfo(nullptr, nullptr, nullptr, nullptr, &previewFlags);
  return (previewFlags & kPreviewCanThumbnail) != 0;
}

bool HasSize(HIMAGE image, int width, int height) {
  return image && KIMWidth(image) == width && KIMHeight(image) == height;
}

}  // namespace

void CKluVirtualFolder::Request(KdaFolderItemRecord* record, int32_t loadKind) {
  KdaOperation* operation = nullptr;
  if (SUCCEEDED(record->item->RequestImage(context_, loadKind, ownNotify_, &operation))) {
    record->request = operation;
    record->requestGeneration = record->generation;
    if (operation) requests_[operation] = record;
  }
}

KdaOperation* CKluVirtualFolder::TakeRequest(KdaFolderItemRecord* record) {
  KdaOperation* operation = std::exchange(record->request, nullptr);
  if (operation) requests_.erase(operation);
  return operation;
}

void CKluVirtualFolder::DropThumbnail(KdaFolderItemRecord* record) {
  if (record->thumbnail) KIMDeleteImage(std::exchange(record->thumbnail, 0));
}

HRESULT CKluVirtualFolder::SetItemVisible(KDAITEM item, BOOL visible, BOOL cacheOnly) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const HRESULT hr = UsableRecord(item); FAILED(hr)) return hr;
  if (!item->visible == !visible) return S_FALSE;
  item->visible = visible ? 1 : 0;
  if (!visible) {
    MakeInvisible(item);
    return S_OK;
  }
  if (item->thumbnail) return S_OK;
  if (item->request) KdaThreadCancel(TakeRequest(item));
  if (item->mayRequest) item->mayRequest = CanThumbnail(item->item.Get()) ? 1 : 0;
  if (item->mayRequest) Request(item, cacheOnly ? kLoadCachedThumbnail : kLoadThumbnail);
  if (!item->thumbnail && !item->request && cacheOnly) item->visible = 0;
  return S_OK;
}

HRESULT CKluVirtualFolder::SetItemVisibleAhead(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const HRESULT hr = UsableRecord(item); FAILED(hr)) return hr;
  if (item->visible) return S_FALSE;
  item->visible = 1;
  // A background request already on its way is kept: now that the item is visible, its
  // thumbnail stays when it arrives.
  if (item->thumbnail || item->request) return S_OK;
  if (item->mayRequest) item->mayRequest = CanThumbnail(item->item.Get()) ? 1 : 0;
  if (item->mayRequest) Request(item, kLoadBackgroundThumbnail);
  return S_OK;
}

void CKluVirtualFolder::MakeInvisible(KdaFolderItemRecord* record) {
  record->visible = 0;
  uint32_t flags = 0;
  if (record->item) record->item->TestFlags(KDA_ITEM_FOLDER, &flags);
  const bool folder = (flags & KDA_ITEM_FOLDER) != 0;
  PreviewSettings* settings = KdaContextPreviewSettings(context_);
  const bool folderPreviews = settings && settings->folderPreview.load() != 0;
  bool keep = false;
  if (folder && folderPreviews) {
    record->mayRequest = 1;
    int width = 0;
    int height = 0;
    KdaContextGetThumbnailSize(context_, &width, &height);
    keep = HasSize(record->thumbnail, width, height);
  }
  if (!keep) DropThumbnail(record);
  if (record->request && (!prefetch_ || (folder && !folderPreviews))) {
    KdaNotifyCancelOperation(TakeRequest(record));
  }
}

HRESULT CKluVirtualFolder::GetItemThumbnail(KDAITEM item, HIMAGE* thumbnail) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (thumbnail) *thumbnail = 0;
  if (!thumbnail) return E_INVALIDARG;
  if (const HRESULT hr = UsableRecord(item); FAILED(hr)) return hr;
  *thumbnail = item->thumbnail;
  return *thumbnail ? S_OK : S_FALSE;
}

void CKluVirtualFolder::ThumbnailArrived(KdaOperation* operation, void* data) {
  const auto image = reinterpret_cast<HIMAGE>(data);
  KdaFolderItemRecord* record = nullptr;
  if (const auto found = requests_.find(operation); found != requests_.end()) {
    if (found->second->request == operation && !found->second->Retired()) record = found->second;
    requests_.erase(found);
  }
  if (!record) {
    if (image) KIMDeleteImage(image);
    return;
  }
  DropThumbnail(record);
  record->thumbnail = image;
  record->request = nullptr;  // its entry left the map above
  if (record->generation != record->requestGeneration) {
    DropThumbnail(record);
    if (record->visible) Request(record, kLoadThumbnail);
    return;
  }
  record->mayRequest = image || (operation && (operation->flags & kOperationGaveUpBusy)) ? 1 : 0;
  if (auto* item = dynamic_cast<CKluShellItem*>(record->item.Get()); item && image && operation) {
    item->AdoptInformation(operation->information);
  }
  if (!record->visible) {
    DropThumbnail(record);
  } else if (!(collecting_ && collected_ == record)) {
    NotifyItem(KDA_FOLDER_THUMBNAIL, record);
  }
}

HRESULT CKluVirtualFolder::RefreshItemThumbnail(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const HRESULT hr = UsableRecord(item); FAILED(hr)) return hr;
  DropThumbnail(item);
  if (item->request) KdaNotifyCancelOperation(TakeRequest(item));
  if (item->visible) {
    item->mayRequest = CanThumbnail(item->item.Get()) ? 1 : 0;
    Request(item, kLoadThumbnail);
  }
  return S_OK;
}

HRESULT CKluVirtualFolder::RefreshAllThumbnails() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  for (auto* node = NextListed(nullptr, true, false); node; node = NextListed(node, true, false)) {
    RefreshItemThumbnail(node->value);
  }
  return S_OK;
}

void CKluVirtualFolder::PurgeCachedThumbnail(KdaFolderItemRecord* record) {
  IKluCacheManager* cache = KdaContextCacheManager(context_);
  wchar_t target[MAX_PATH] = {};
  BOOL isFile = 0;
  if (cache && record->item->GetTargetPath(target, MAX_PATH, &isFile) == S_OK && target[0]) cache->Remove(target);
}

void CKluVirtualFolder::ReloadThumbnail(KdaFolderItemRecord* record) {
  if (record->visible) {
    SetItemVisible(record, 0, 0);
    record->mayRequest = 1;
    PurgeCachedThumbnail(record);
    SetItemVisible(record, 1, 0);
    return;
  }
  PurgeCachedThumbnail(record);
}

void CKluVirtualFolder::RequestBackgroundThumbnail(KdaFolderItemRecord* record) {
  if (!prefetch_ || record->Retired() || (record->state & KDA_RECORD_NO_PREFETCH) || record->visible) return;
  if (!record->mayRequest || record->request || record->thumbnail || !CanThumbnail(record->item.Get())) return;
  Request(record, kLoadBackgroundThumbnail);
}

HRESULT CKluVirtualFolder::SetPrefetch(BOOL on) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!prefetch_ == !on) return S_OK;
  prefetch_ = on ? 1 : 0;
  IKluCacheManager* cache = KdaContextCacheManager(context_);
  if (!cache) return S_OK;
  int capacity = 0;
  int used = 0;
  cache->GetCounts(&capacity, &used);
  int records = 0;
  for (auto* node = items_.First(); node; node = items_.Next(node)) ++records;
  if (records >= capacity) return S_OK;
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    if (on) {
      RequestBackgroundThumbnail(record);
    } else if (!record->Retired() && !record->visible && record->request) {
      KdaNotifyCancelOperation(TakeRequest(record));
    }
  }
  return S_OK;
}

HRESULT CKluVirtualFolder::CollectItemThumbnail(KDAITEM item) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const HRESULT hr = UsableRecord(item); FAILED(hr)) return hr;
  if (item->request) {
    collecting_ = 1;
    collected_ = item;
    KdaThreadDeliverNow(item->request);
    collecting_ = 0;
    collected_ = nullptr;
  }
  return item->thumbnail ? S_OK : item->request ? E_PENDING : S_FALSE;
}
