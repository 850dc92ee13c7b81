// SPDX-License-Identifier: GPL-3.0-or-later
// Freeing and copying the loader's records by the kind of object they hold.
#include "kba/direct_items.h"
#include "kba/kim_drawing.h"
#include "kba/kim_flic.h"
#include "kba/media/media_worker.h"
#include "kba/media/runtime_bindings.h"
#include "kba/media_loader.h"
#include "kba/thread_calls.h"
#include "platform/com/unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/win/process.h"

namespace {

int ReleaseObject(void* object, void*) {
  static_cast<IUnknown*>(object)->Release();
  return 0;
}

// Media objects made outside the worker are released on the thread that made them; when that
// thread takes no calls (it ended), here.
void ReleaseOnOwner(void* object, DWORD owner) {
  if (owner != 0 && owner != GetCurrentThreadId() && tcAsyncCall(owner, ReleaseObject, object, nullptr)) return;
  ReleaseObject(object, nullptr);
}

}  // namespace

extern "C" KBA_API void KdaFreeLoadedImage(KdaLoadedImage* record) {
  if (!record) return;
  const uint32_t kind = record->kind;
  record->kind = KDA_LOADED_NONE;
  if (kind < KDA_LOADED_IMAGE || kind > KDA_LOADED_VIDEO) return;
  void* object = record->object;
  record->object = nullptr;
  if (!object) return;
  switch (kind) {
    case KDA_LOADED_IMAGE:
    case KDA_LOADED_FRAMES:
      KIMDeleteImage(reinterpret_cast<HIMAGE>(object));
      break;
    case KDA_LOADED_VECTOR:
      ReleaseObject(object, nullptr);
      break;
    case KDA_LOADED_ANIMATION:
      FLICFileRelease(static_cast<FLICFile*>(object));
      break;
    default:
      if (!KdaThreadReleaseObject(static_cast<IUnknown*>(object), record->owningThread))
        ReleaseOnOwner(object, record->owningThread);
      break;
  }
}

// An image as a bitmap, a vector document through its engine; other kinds are not copied.
extern "C" KBA_API BOOL KdaCopyToClipboard(KdaLoadedImage* record) {
  if (record && record->kind == KDA_LOADED_VECTOR) return KdaCopyVectorDocumentToClipboard(record) ? TRUE : FALSE;
  if (!record || record->kind != KDA_LOADED_IMAGE || !record->object) return FALSE;
  return KIMCopyImageToClipboard(nullptr, reinterpret_cast<HIMAGE>(record->object), CF_DIB, TRUE) ? TRUE : FALSE;
}
