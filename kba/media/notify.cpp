// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/notify.h"

#include <new>

#include "kba/media/media_context.h"
#include "platform/win/process.h"

namespace {

bool OnOwningThread(const KdaNotify* notify) { return notify->ownerThread == GetCurrentThreadId(); }

// Lets the context go once; the object is closed from then on.
void CloseObject(KdaNotify* notify) {
  if (notify->closed) return;
  notify->closed = 1;
  if (notify->holdsContext) KdaContextRelease(notify->context);
  notify->holdsContext = false;
}

}  // namespace

KdaNotify* KdaNotifyNew(tagKdaContext* context, KdaNotifyCallback callback, void* userData) {
  if (!callback) return nullptr;
  return new (std::nothrow) KdaNotify{1, 0, context, callback, userData, GetCurrentThreadId(), false};
}

extern "C" KBA_API KdaNotify* KdaNotifyCreateFromCallback(tagKdaContext* context, KdaNotifyCallback callback,
                                                          void* userData) {
  if (!context || !callback || KdaContextCheckThread(context) != S_OK) return nullptr;
  KdaNotify* notify = KdaNotifyNew(context, callback, userData);
  if (!notify) return nullptr;
  KdaContextAddRef(context);
  notify->holdsContext = true;
  return notify;
}

extern "C" KBA_API void KdaNotifyClose(KdaNotify* notify) {
  if (!notify || !OnOwningThread(notify)) return;
  CloseObject(notify);
  KdaNotifyRelease(notify);
}

void KdaNotifyAddRef(KdaNotify* notify) {
  if (notify && OnOwningThread(notify)) ++notify->references;
}

void KdaNotifyRelease(KdaNotify* notify) {
  if (!notify || !OnOwningThread(notify) || --notify->references != 0) return;
  CloseObject(notify);
  delete notify;
}

HRESULT KdaNotifyFire(KdaNotify* notify, int32_t code, KdaOperation* operation, void* data) {
  if (!notify) return E_INVALIDARG;
  if (notify->closed) return E_UNEXPECTED;
  if (!OnOwningThread(notify)) return KDA_E_WRONG_THREAD;
  KdaNotifyAddRef(notify);
  const HRESULT result = notify->callback(notify->userData, notify->context, code, operation, data);
  KdaNotifyRelease(notify);
  return result;
}

KdaOperation* KdaOperationNew(KdaNotify* notify) {
  if (!notify) return nullptr;
  auto* operation = new (std::nothrow) KdaOperation{notify, 0};
  if (operation) KdaNotifyAddRef(notify);
  return operation;
}

void KdaOperationFree(KdaOperation* operation) {
  if (!operation) return;
  KdaNotifyRelease(operation->notify);
  delete operation;
}

uint32_t KdaOperationChangeFlags(KdaOperation* operation, uint32_t set, uint32_t clear) {
  if (!operation) return 0;
  operation->flags = (operation->flags | set) & ~clear;
  return operation->flags;
}
