// SPDX-License-Identifier: GPL-3.0-or-later
// The notification object of a listener (KdaNotify) and the firing of notifications at it.
//
// This is the part that the removable-media events need: the object with its reference
// count, closed flag, callback and user data, reference counting, and KdaNotifyFire. The
// media context does not exist yet, so the object records the thread that made it as its
// owning thread (the context's thread later) and keeps the context pointer without a
// reference. Still to come with the media context: KdaNotifyCreateFromCallback (thread check
// and context reference), KdaNotifyClose, operation handles and KdaNotifyCancelOperation.
#pragma once

#include <cstdint>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct tagKdaContext;  // the media context
struct KdaOperation;   // the handle of one asynchronous request

// callback(user data, context, code, operation handle, data) -> status.
using KdaNotifyCallback = HRESULT (*)(void* userData, tagKdaContext* context, int32_t code, KdaOperation* operation,
                                      void* data);

struct KdaNotify {
  uint32_t references;  // the creator's, each holder's and, during a call, the firing's
  uint32_t closed;      // set when the last reference goes; a closed object is never called
  tagKdaContext* context;
  KdaNotifyCallback callback;
  void* userData;
  DWORD ownerThread;  // the thread that may use the object
};

// Answered when an object is used off its owning thread.
constexpr HRESULT KDA_E_WRONG_THREAD = static_cast<HRESULT>(0xE0000488);

// A new object owned by the calling thread, one reference; null for a null callback or when
// memory runs out.
KdaNotify* KdaNotifyNew(tagKdaContext* context, KdaNotifyCallback callback, void* userData);

// Owning thread only (elsewhere nothing happens). The release that reaches zero marks the
// object closed and frees it.
void KdaNotifyAddRef(KdaNotify* notify);
void KdaNotifyRelease(KdaNotify* notify);

// E_INVALIDARG for null, E_UNEXPECTED when closed, KDA_E_WRONG_THREAD off the owning thread;
// otherwise holds a reference while it calls the callback and returns the callback's result.
HRESULT KdaNotifyFire(KdaNotify* notify, int32_t code, KdaOperation* operation, void* data);
