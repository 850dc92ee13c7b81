// SPDX-License-Identifier: GPL-3.0-or-later
// The media worker as the programs steer it: the one background thread of the process that
// serves the thumbnail, preview and item-data requests of the user-interface threads.
#pragma once

#include "kba/export.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// When `thread` is the worker's, posts the release of `object` to the worker and answers 1;
// otherwise does nothing and answers 0. Media objects made on the worker are released there.
extern "C" KBA_API int KdaThreadReleaseObject(IUnknown* object, DWORD thread);

// Pause 1 raises the worker's pause counter, 0 lowers it (asynchronously with `async`);
// while it is above zero no request starts.
extern "C" KBA_API void KdaThreadPause(BOOL pause, BOOL async);
// Waits in 50 ms steps while the worker's current batch lasts: 0 when it changed (or the
// worker is idle, or on the worker), else the batch id when the time-out passed first.
extern "C" KBA_API DWORD KdaThreadSpeculativeWaitForRequestChangeFirst(DWORD timeout, DWORD* elapsed);
extern "C" KBA_API DWORD KdaThreadSpeculativeWaitForRequestChangeNext(DWORD timeout, DWORD batch, DWORD* elapsed);
extern "C" KBA_API DWORD KdaThreadSpeculativeWaitForRequestChange(DWORD timeout, DWORD* elapsed);
