// SPDX-License-Identifier: GPL-3.0-or-later
// The media worker: the one background thread of the process that serves requests of the
// user-interface threads. Requests travel to it and back as cross-thread calls; the main
// thread (that of KdaInit) owns the finished and cancelled lists, the worker its queue. The
// worker hands the requests that allow it to a small pool of threads behind it, so that the
// thumbnails of a page in view are decoded side by side.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/media_events.h"
#include "kba/media_worker.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// Runs on the worker with its transfer context for the request's context; sets *busy when
// the file is busy (the request is tried again at least 300 ms later, at most 10 times).
using KdaWorkProc = void (*)(tagKdaContext* transfer, void* reserved, void* data, BOOL* busy);
// Reports (completion) or drops (discard) a request on the main thread and frees its data.
using KdaRequestProc = void (*)(tagKdaContext* context, KdaOperation* operation, void* data);
// Nonzero when the request is finished at submission, without visiting the worker.
using KdaCheckProc = BOOL (*)(tagKdaContext* context, KdaOperation* operation, void* data);

// Starts the worker when it does not run; the caller becomes the main thread. 1 when it runs.
int KdaThreadStart();
// Stops the worker (waiting at most 30 s), settles what it hands back as abandoned (code 102)
// and drops the finished results that were not delivered.
void KdaThreadStop();
// Waits at most `milliseconds` for the worker to confirm it is between requests, running the
// calling thread's queued calls meanwhile.
void KdaThreadWaitBetweenRequests(DWORD milliseconds);

// Main thread, context owner only: submits a request of the priority class (0 first .. 3) and
// returns its operation handle, or null. The request data is the layer's from here on: a
// refused request is discarded at once. The work of an `anyThread` request may run on one of
// the pool threads behind the worker, several at once: the worker still takes it in its turn,
// retries it, cancels it (KdaThreadCheckCancel answers on the pool thread) and posts its answer.
KdaOperation* KdaThreadSubmit(tagKdaContext* context, KdaNotify* notify, int priority, void* data, KdaCheckProc check,
                              KdaWorkProc work, KdaRequestProc discard, KdaRequestProc complete,
                              bool anyThread = false);
// Submits an image that is already loaded as a finished thumbnail (code 100 at the next
// dispatch); the image is the listener's then.
KdaOperation* KdaThreadPostImage(tagKdaContext* context, HIMAGE image, KdaNotify* notify);
// Withdraws a request: from the finished list at once, else from the worker.
void KdaThreadCancel(KdaOperation* operation);
// Nonzero while the worker's queue is not empty.
BOOL KdaThreadHasRequests();
// Completes the request of the handle now when it waits on the finished list.
void KdaThreadDeliverNow(KdaOperation* operation);
// On the worker while a request is served: runs the worker's queued calls and answers whether
// the request was cancelled; on a pool thread it answers for the request that thread runs; 0
// elsewhere.
int KdaThreadCheckCancel();
// Delivers finished results in order while `expired()` is false; answers false when it
// stopped for the deadline.
bool KdaThreadDeliverFinished(bool (*expired)(DWORD), DWORD deadline);
