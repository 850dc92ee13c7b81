// SPDX-License-Identifier: GPL-3.0-or-later
// Stored previews loaded by the media worker: the request travels to the worker, which reads
// the preview on the archive's second connection under the manager's lock, and back to the
// requesting thread, which hands the result to the requester.
#include <mutex>
#include <new>

#include "kba/catalog/archive_manager.h"
#include "kba/media/image_requests.h"
#include "kba/media/media_worker.h"
#include "kba/media_loader.h"
#include "platform/win/process.h"

namespace {

struct KdaArchivePreviewRequest {
  kp::ComPtr<CKdaArchiveManager> manager;
  int32_t previewId;
  int32_t mediumId;
  bool wanted;
  bool fit;  // reduced to the context's thumbnail box
  KdaLoadedImage loaded;
  int32_t kind;  // KDA_EVENT_THUMBNAIL or KDA_EVENT_LOADED
};

// Nothing more to do: no longer wanted, or an image is held already.
BOOL KdaArchivePreviewSatisfied(tagKdaContext*, KdaOperation*, void* data) {
  const auto* request = static_cast<KdaArchivePreviewRequest*>(data);
  return !request->wanted || request->loaded.kind != KDA_LOADED_NONE;
}

// The worker step: TRUE when an image was loaded.
BOOL KdaArchiveLoadPreviewProc(KdaArchivePreviewRequest* request) {
  KdaFreeLoadedImage(&request->loaded);
  if (request->previewId == -1) return FALSE;
  CKdaArchiveManager& manager = *request->manager.Get();
  HIMAGE image = 0;
  {
    std::lock_guard hold(manager.lock());
    image = manager.LoadPreview(request->mediumId, request->previewId, manager.GetPreviewConnection(), request->fit);
  }
  if (!image) return FALSE;
  request->loaded = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(image), GetCurrentThreadId()};
  return TRUE;
}

void Work(tagKdaContext*, void*, void* data, BOOL*) {
  KdaArchiveLoadPreviewProc(static_cast<KdaArchivePreviewRequest*>(data));
}

void KdaArchivePreviewRelease(tagKdaContext*, KdaOperation*, void* data) {
  auto* request = static_cast<KdaArchivePreviewRequest*>(data);
  KdaFreeLoadedImage(&request->loaded);
  delete request;
}

void KdaArchivePreviewComplete(tagKdaContext*, KdaOperation* operation, void* data) {
  auto* request = static_cast<KdaArchivePreviewRequest*>(data);
  KdaDeliverLoadedImage(operation, request->kind == KDA_EVENT_THUMBNAIL, &request->loaded);
  KdaArchivePreviewRelease(nullptr, operation, request);
}

KdaOperation* Submit(CKdaArchiveManager* manager, KdaNotify* requester, int32_t mediumId, int32_t previewId,
                     int32_t kind, bool load) {
  if (!requester || previewId == -1) return nullptr;
  const bool thumbnail = kind == KDA_EVENT_THUMBNAIL;
  auto* request = new (std::nothrow) KdaArchivePreviewRequest{
      kp::ComPtr<CKdaArchiveManager>(manager), previewId, mediumId, true, thumbnail, KdaLoadedImage{}, kind};
  if (!request) return nullptr;
  return KdaThreadSubmit(manager->context(), requester, thumbnail ? 1 : 0, request, KdaArchivePreviewSatisfied,
                         load ? Work : nullptr, KdaArchivePreviewRelease, KdaArchivePreviewComplete);
}

}  // namespace

KdaOperation* CKdaArchiveManager::RequestPreview(KdaNotify* requester, int32_t mediumId, int32_t previewId,
                                                 bool noLoad) {
  return Submit(this, requester, mediumId, previewId, KDA_EVENT_THUMBNAIL, !noLoad);
}

KdaOperation* CKdaArchiveManager::RequestLargePreview(KdaNotify* requester, int32_t mediumId, int32_t previewId) {
  return Submit(this, requester, mediumId, previewId, KDA_EVENT_LOADED, true);
}
