// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/notify.h"

#include <new>

#include "platform/win/process.h"

namespace {

bool OnOwningThread(const KdaNotify* notify) { return notify->ownerThread == GetCurrentThreadId(); }

}  // namespace

KdaNotify* KdaNotifyNew(tagKdaContext* context, KdaNotifyCallback callback, void* userData) {
  if (!callback) return nullptr;
  return new (std::nothrow) KdaNotify{1, 0, context, callback, userData, GetCurrentThreadId()};
}

void KdaNotifyAddRef(KdaNotify* notify) {
  if (notify && OnOwningThread(notify)) ++notify->references;
}

void KdaNotifyRelease(KdaNotify* notify) {
  if (!notify || !OnOwningThread(notify) || --notify->references != 0) return;
  notify->closed = 1;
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
