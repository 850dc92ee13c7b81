// SPDX-License-Identifier: GPL-3.0-or-later
// Hook chains. A hook watches one thread of the process or, with thread id 0, all of them.
// A thread's chain runs its own hooks first, then the process-wide ones, each newest first;
// a hook passes on with CallNextHookEx. The message functions run the WH_GETMESSAGE chain
// with HC_ACTION, wParam PM_REMOVE or PM_NOREMOVE and lParam the MSG* about to be returned,
// which the hook may change. A hook goes away when it is unhooked, when the thread that
// installed it ends, or when the thread it watches ends.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// hmod is ignored. Fails with ERROR_INVALID_HOOK_FILTER for an unknown id,
// ERROR_INVALID_FILTER_PROC for a null procedure and ERROR_INVALID_PARAMETER for a thread
// id that is no thread of this process.
extern "C" KPLATFORM_API HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
extern "C" KPLATFORM_API HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);

// Safe from inside the hook itself. Fails with ERROR_INVALID_HOOK_HANDLE for an unknown hook.
extern "C" KPLATFORM_API BOOL UnhookWindowsHookEx(HHOOK hhk);

// Calls the next hook of the chain that the calling thread runs now and returns its result;
// 0 at the end of the chain or outside a hook. hhk is ignored, as on Windows.
extern "C" KPLATFORM_API LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
