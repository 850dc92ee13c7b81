// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/image_requests.h"

#include <new>

#include "kba/media/shell_item.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media_loader.h"

namespace {

struct ImageRequest {
  kp::ComPtr<IKluPath> path;
  kp::ComPtr<IKdaItem> item;
  BOOL loadFlag;
  int32_t loadKind;
  KdaLoadedImage loaded{};
  int32_t requestedKind;
};

// The load kind and priority class of a requested kind.
void MapKind(int32_t requested, BOOL folder, BOOL* cacheOnly, int32_t* loadKind, int* priority) {
  *loadKind = requested;
  *priority = 0;
  if (requested == KDA_LOAD_THUMBNAIL || requested == KDA_LOAD_CACHED_THUMBNAIL) {
    *loadKind = KDA_LOAD_THUMBNAIL;
    *priority = folder ? 2 : 1;
    if (requested == KDA_LOAD_CACHED_THUMBNAIL) *cacheOnly = TRUE;
  } else if (requested == KDA_LOAD_BACKGROUND_THUMBNAIL) {
    *loadKind = KDA_LOAD_THUMBNAIL;
    *priority = 3;
  } else if (requested > KDA_LOAD_BACKGROUND_THUMBNAIL) {
    *priority = 1;
  }
}

// Loads into the record with the request's item on the context: the item is attached for the
// call (made from the path first when the request has none).
HRESULT LoadWithItem(ImageRequest* request, tagKdaContext* context, int32_t loadKind) {
  if (!request->item &&
      FAILED(request->path->CreateItem(nullptr, request->item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr))) {
    return E_FAIL;
  }
  if (const HRESULT hr = request->item->AttachContext(context); FAILED(hr)) return hr;
  const HRESULT hr = request->item->LoadImage(context, loadKind, &request->loaded);
  request->item->DetachContext();
  return hr;
}

BOOL Check(tagKdaContext* context, KdaOperation*, void* data) {
  auto* request = static_cast<ImageRequest*>(data);
  if (!request->loadFlag) return TRUE;
  if (request->requestedKind == KDA_LOAD_BACKGROUND_THUMBNAIL || request->loadKind != KDA_LOAD_THUMBNAIL) return FALSE;
  return LoadWithItem(request, context, KDA_LOAD_CACHED_THUMBNAIL) == S_OK;
}

void Work(tagKdaContext* transfer, void*, void* data, BOOL* busy) {
  auto* request = static_cast<ImageRequest*>(data);
  KdaFreeLoadedImage(&request->loaded);
  if (request->requestedKind == KDA_LOAD_BACKGROUND_THUMBNAIL &&
      LoadWithItem(request, transfer, KDA_LOAD_CACHED_THUMBNAIL) == S_OK) {
    return;
  }
  if (LoadWithItem(request, transfer, request->loadKind) == E_ACCESSDENIED) *busy = TRUE;
}

void Discard(tagKdaContext*, KdaOperation*, void* data) {
  auto* request = static_cast<ImageRequest*>(data);
  KdaFreeLoadedImage(&request->loaded);
  delete request;
}

void Complete(tagKdaContext*, KdaOperation* operation, void* data) {
  auto* request = static_cast<ImageRequest*>(data);
  // The information the worker's copy of the item read with the thumbnail goes with it.
  const auto* loadedFrom = dynamic_cast<CKluShellItem*>(request->item.Get());
  operation->information = loadedFrom ? loadedFrom->Information() : 0;
  KdaDeliverLoadedImage(operation, request->loadKind == KDA_LOAD_THUMBNAIL, &request->loaded);
  operation->information = 0;
  Discard(nullptr, operation, request);
}

}  // namespace

void KdaDeliverLoadedImage(KdaOperation* operation, bool thumbnail, KdaLoadedImage* loaded) {
  if (!thumbnail) {
    KdaNotifyFire(operation->notify, KDA_EVENT_LOADED, operation, loaded);
    return;
  }
  const bool taken = SUCCEEDED(KdaNotifyFire(operation->notify, KDA_EVENT_THUMBNAIL, operation, loaded->object)) ||
                     !operation->notify->closed;
  if (taken) *loaded = KdaLoadedImage{};
}

KdaOperation* KdaThreadRequestItemImage(tagKdaContext* context, IKluPath* path, IKdaItem* item, int32_t requestedKind,
                                        KdaNotify* notify, BOOL loadFlag, BOOL cacheOnly, BOOL folder) {
  if (!path) return nullptr;
  int32_t loadKind = 0;
  int priority = 0;
  MapKind(requestedKind, folder, &cacheOnly, &loadKind, &priority);
  auto* request = new (std::nothrow)
      ImageRequest{kp::ComPtr<IKluPath>(path), kp::ComPtr<IKdaItem>(item), loadFlag, loadKind, {}, requestedKind};
  if (!request) return nullptr;
  // The thumbnails of files in view are decoded side by side; the rest keep the worker's one
  // thread, and so do folders, whose previews open many files.
  const bool inView = loadKind == KDA_LOAD_THUMBNAIL && priority == 1;
  return KdaThreadSubmit(context, notify, priority, request, Check, cacheOnly ? nullptr : Work, Discard, Complete,
                         inView);
}
