// SPDX-License-Identifier: GPL-3.0-or-later
// The message queue of each thread: posting, reading with filters, the quit request and
// waiting. A thread gets its queue when it first calls one of these functions for itself
// (or makes a window) and loses it when it ends. A read answers the messages other threads
// send to the thread's windows first, then takes posted messages, input, the quit request,
// WM_PAINT and WM_TIMER, in that order (user.h has the window side).
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Appends a message to the queue of a thread of this process and wakes that thread.
// Fails with ERROR_INVALID_THREAD_ID when the thread has no queue.
extern "C" KPLATFORM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
extern "C" KPLATFORM_API BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);

// Appends a message for a window to the queue of the window's thread; with a null window, a
// thread message to the calling thread. An unknown window fails with
// ERROR_INVALID_WINDOW_HANDLE.
extern "C" KPLATFORM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
extern "C" KPLATFORM_API BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Takes the first message in [wMsgFilterMin, wMsgFilterMax] (0, 0: any) for hWnd and its
// descendants (null: any window and thread messages; (HWND)-1: thread messages only),
// waiting while there is none, and runs the WH_GETMESSAGE hooks on it. Returns 0 for
// WM_QUIT, -1 on failure (null msg, an unknown window) and 1 otherwise.
extern "C" KPLATFORM_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
extern "C" KPLATFORM_API BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);

// Like GetMessage without waiting: FALSE when no message matches. PM_REMOVE in wRemoveMsg
// takes the message out of the queue; PM_NOREMOVE leaves it there.
extern "C" KPLATFORM_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                           UINT wRemoveMsg);
extern "C" KPLATFORM_API BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                           UINT wRemoveMsg);

// Asks the calling thread's loop to end: WM_QUIT with wParam = nExitCode comes once no
// posted message matches a read, whatever the read's filter.
extern "C" KPLATFORM_API void PostQuitMessage(int nExitCode);

// Waits until a message arrives that no Get/Peek/GetQueueStatus/WaitMessage call has seen
// yet (messages sent by other threads are answered meanwhile), or a timer falls due.
extern "C" KPLATFORM_API BOOL WaitMessage();

// Waits like WaitForMultipleObjects on up to MAXIMUM_WAIT_OBJECTS - 1 handles and also on
// the calling thread's queue: returns WAIT_OBJECT_0 + nCount when a message of the QS_ kinds
// in dwWakeMask arrived that no Get/Peek/GetQueueStatus/WaitMessage call has seen yet, or a
// timer fell due (QS_TIMER). With fWaitAll it ends when every handle and such a message are
// ready together, and takes the handles.
extern "C" KPLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                                        DWORD dwMilliseconds, DWORD dwWakeMask);

// High word: the QS_ kinds in `flags` that the queue holds; low word: those of them that
// arrived since the last check. The check clears the "arrived" state of those kinds.
extern "C" KPLATFORM_API DWORD GetQueueStatus(UINT flags);

// Whether mouse or keyboard input waits in the calling thread's queue.
extern "C" KPLATFORM_API BOOL GetInputState();

namespace kp::ui {

// The calling thread's wake-up eventfd (made with its queue): readable after a post. A
// host watches it while the thread waits. -1 when the queue cannot be made.
KPLATFORM_API int QueueWakeFd();

}  // namespace kp::ui
