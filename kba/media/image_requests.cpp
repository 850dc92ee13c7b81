// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/image_requests.h"

#include <new>
#include <string>

#include "kba/media/file_item.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media_loader.h"

namespace {

struct ImageRequest {
  std::wstring path;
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

BOOL Check(tagKdaContext* context, KdaOperation*, void* data) {
  auto* request = static_cast<ImageRequest*>(data);
  if (!request->loadFlag) return TRUE;
  if (request->requestedKind == KDA_LOAD_BACKGROUND_THUMBNAIL || request->loadKind != KDA_LOAD_THUMBNAIL) return FALSE;
  const auto item = KdaFileItem::FromPath(request->path.c_str());
  return item && item->LoadImage(context, KDA_LOAD_CACHED_THUMBNAIL, &request->loaded) == S_OK;
}

void Work(tagKdaContext* transfer, void*, void* data, BOOL* busy) {
  auto* request = static_cast<ImageRequest*>(data);
  KdaFreeLoadedImage(&request->loaded);
  const auto item = KdaFileItem::FromPath(request->path.c_str());
  if (!item) return;
  if (request->requestedKind == KDA_LOAD_BACKGROUND_THUMBNAIL &&
      item->LoadImage(transfer, KDA_LOAD_CACHED_THUMBNAIL, &request->loaded) == S_OK) {
    return;
  }
  if (item->LoadImage(transfer, request->loadKind, &request->loaded) == E_ACCESSDENIED) *busy = TRUE;
}

void Discard(tagKdaContext*, KdaOperation*, void* data) {
  auto* request = static_cast<ImageRequest*>(data);
  KdaFreeLoadedImage(&request->loaded);
  delete request;
}

void Complete(tagKdaContext*, KdaOperation* operation, void* data) {
  auto* request = static_cast<ImageRequest*>(data);
  if (request->loadKind == KDA_LOAD_THUMBNAIL) {
    // The listener owns the thumbnail from here on; a closed one does not take it.
    const bool taken = SUCCEEDED(KdaNotifyFire(operation->notify, KDA_EVENT_THUMBNAIL, operation,
                                               request->loaded.object)) ||
                       !operation->notify->closed;
    if (taken) request->loaded = KdaLoadedImage{};
  } else {
    KdaNotifyFire(operation->notify, KDA_EVENT_LOADED, operation, &request->loaded);
  }
  Discard(nullptr, operation, request);
}

}  // namespace

KdaOperation* KdaThreadRequestItemImage(tagKdaContext* context, const wchar_t* path, int32_t requestedKind,
                                        KdaNotify* notify, BOOL loadFlag, BOOL cacheOnly, BOOL folder) {
  if (!path) return nullptr;
  int32_t loadKind = 0;
  int priority = 0;
  MapKind(requestedKind, folder, &cacheOnly, &loadKind, &priority);
  auto* request = new (std::nothrow) ImageRequest{path, loadFlag, loadKind, {}, requestedKind};
  if (!request) return nullptr;
  return KdaThreadSubmit(context, notify, priority, request, Check, cacheOnly ? nullptr : Work, Discard, Complete);
}
