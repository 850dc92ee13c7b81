// SPDX-License-Identifier: GPL-3.0-or-later
// Cross-thread calls: one thread runs a function on another thread of the process, either
// without waiting (tcAsyncCall) or waiting for its result (tcSyncCall). A thread that takes
// calls attaches itself and runs its queued calls in tcProcessCalls or while it waits in one
// of the wait functions. The thread that starts the service is its main thread: its calls
// also run whenever its message loop retrieves the service's wake-up message, so they reach
// it inside message loops that know nothing of the service.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// A function run on another thread; both arguments are passed through unchanged.
using TcCallProc = int (*)(void* first, void* second);

// Reference-counted start and stop, called on the thread that owns the service. The first
// start makes the calling thread the main thread. tcInit answers 1 on success or when the
// service runs already, 0 when its thread-local slot or its message hook cannot be made.
// tcDone always answers 1. Threads detach before the service stops.
extern "C" KBA_API int tcInit();
extern "C" KBA_API int tcDone();

// Attaching lets other threads queue calls for the calling thread; attaches nest. tcAttachThread
// answers 1 on success, 0 on failure (also while the service is stopped). tcDetachThread undoes
// one attach and answers 1 when that removed the thread: calls still queued for it are dropped
// and their synchronous callers stop waiting. It answers 0 while outer attaches remain or when
// the thread was not attached.
extern "C" KBA_API int tcAttachThread();
extern "C" KBA_API int tcDetachThread();

// Queues proc(first, second) for an attached thread and returns at once: 1 when queued, or
// run at once when the target is the calling thread; 0 when the target is not attached.
extern "C" KBA_API int tcAsyncCall(DWORD thread_id, TcCallProc proc, void* first, void* second);
// Runs proc(first, second) on the target thread and waits for it, running the calls queued
// for the calling thread meanwhile. 1 when the call ran (its result is in *result when result
// is not null); 0 when the target is not attached or dropped the call, *result untouched.
extern "C" KBA_API int tcSyncCall(DWORD thread_id, TcCallProc proc, int* result, void* first, void* second);

// 1 when a call waits for the calling thread; with wait != 0 it waits without limit until one
// does. Runs nothing. 0 for a thread that is not attached.
extern "C" KBA_API int tcCallAvaiable(int wait);

// Runs the calling thread's queued calls in the order they were queued. With wait 0 it returns
// once the queue is empty; otherwise it waits for and runs calls until tcBreakPC.
extern "C" KBA_API void tcProcessCalls(int wait);
// Makes the calling thread's running tcProcessCalls return after the current call; asked while
// no loop runs, it stops the next loop after its first call.
extern "C" KBA_API void tcBreakPC();

// Waits until the handle is signalled, running the calling thread's queued calls every 50 ms.
// Always 0.
extern "C" KBA_API int tcWaitForObjectAndProcessCalls(HANDLE handle);
// The same for (milliseconds / 50) + 1 slices of 50 ms at most, also emptying the calling
// thread's message queue between slices: 1 when the handle was signalled, 0 when the time ran
// out or the handle cannot be waited for.
extern "C" KBA_API int tcWaitForObjectAndProcessCallsTimeOut(HANDLE handle, DWORD milliseconds);
