// SPDX-License-Identifier: GPL-3.0-or-later
// The notification object of a listener (KdaNotify), operation handles and the firing of
// notifications. An object made for a context belongs to the context's thread and holds a
// context reference until it is closed; one made without a context (the removable-media
// listeners) belongs to the thread that made it.
#pragma once

#include <cstdint>

#include "kba/media_events.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct KdaNotify {
  uint32_t references;  // the creator's, each holder's and, during a call, the firing's
  uint32_t closed;      // a closed object is never called
  tagKdaContext* context;
  KdaNotifyCallback callback;
  void* userData;
  DWORD ownerThread;     // the thread that may use the object
  bool holdsContext;     // a context reference is held until the object is closed
};

// Answered when an object is used off its owning thread.
constexpr HRESULT KDA_E_WRONG_THREAD = static_cast<HRESULT>(0xE0000488);

// A new object owned by the calling thread, one reference, without a context reference; null
// for a null callback or when memory runs out.
KdaNotify* KdaNotifyNew(tagKdaContext* context, KdaNotifyCallback callback, void* userData);

// Owning thread only (elsewhere nothing happens). The release that reaches zero marks the
// object closed (letting its context go when it was open) and frees it.
void KdaNotifyAddRef(KdaNotify* notify);
void KdaNotifyRelease(KdaNotify* notify);

// E_INVALIDARG for null, E_UNEXPECTED when closed, KDA_E_WRONG_THREAD off the owning thread;
// otherwise holds a reference while it calls the callback and returns the callback's result.
HRESULT KdaNotifyFire(KdaNotify* notify, int32_t code, KdaOperation* operation, void* data);

// A new operation handle for the object (flags 0, one object reference), or null.
KdaOperation* KdaOperationNew(KdaNotify* notify);
// Releases the handle's object reference and frees it.
void KdaOperationFree(KdaOperation* operation);
// Sets the bits of `set`, then clears those of `clear`; returns the new flags.
uint32_t KdaOperationChangeFlags(KdaOperation* operation, uint32_t set, uint32_t clear);
