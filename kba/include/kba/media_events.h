// SPDX-License-Identifier: GPL-3.0-or-later
// Media events: whatever the media layer reports to a user-interface thread arrives on that
// thread during KdaCheckForEvents (or KdaCheckForPreviewEvents) as a call of a notification
// object's callback: 100 a finished thumbnail (data: the HIMAGE, the listener's), 101 another
// finished load (data: the loaded-image record), 102 a request abandoned at stop, 200-208 folder
// changes, 300-305 folder-tree changes, 400/401/403 removable media.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct tagKdaContext;
struct KdaNotify;

// The handle of one asynchronous request, as the callback receives it.
struct KdaOperation {
  KdaNotify* notify;  // one reference
  uint32_t flags;
  // The item's metadata (an information image) read beside a thumbnail, lent to the listener
  // while event 100 runs, so that the owner need not read it again; null when none was read.
  HIMAGE information = 0;
};

// Flags of an operation handle.
constexpr uint32_t KDA_OPERATION_CANCELLED = 0x1;
constexpr uint32_t KDA_OPERATION_BUSY_RETRY = 0x2;  // met a busy file, waits for a retry
constexpr uint32_t KDA_OPERATION_GAVE_UP = 0xC;     // no image will come

constexpr int32_t KDA_EVENT_THUMBNAIL = 100;
constexpr int32_t KDA_EVENT_LOADED = 101;
constexpr int32_t KDA_EVENT_ABANDONED = 102;

// callback(user data, context, code, operation handle, data) -> status.
using KdaNotifyCallback = HRESULT (*)(void* userData, tagKdaContext* context, int32_t code, KdaOperation* operation,
                                      void* data);

// Owning thread of the context only: a new notification object holding a context reference;
// null for another thread, a null context or callback, or without memory.
extern "C" KBA_API KdaNotify* KdaNotifyCreateFromCallback(tagKdaContext* context, KdaNotifyCallback callback,
                                                          void* userData);
// Owning thread only: the object is closed (never called again), lets its context go and
// loses the creator's reference; outstanding requests keep it allocated until settled.
extern "C" KBA_API void KdaNotifyClose(KdaNotify* notify);
// Marks the request cancelled and withdraws it: no callback is made for it.
extern "C" KBA_API void KdaNotifyCancelOperation(KdaOperation* operation);
// Delivers the calling thread's pending events within the budget in ms (0: no limit): folder
// changes of its contexts, its queued cross-thread calls, then finished requests.
extern "C" KBA_API void KdaCheckForEvents(DWORD budget);
// The same without the folder stage.
extern "C" KBA_API void KdaCheckForPreviewEvents(DWORD budget);
// While raised (nesting) both dispatch functions return at once.
extern "C" KBA_API void KdaLockEventsDispatch();
extern "C" KBA_API void KdaUnlockEventsDispatch();
