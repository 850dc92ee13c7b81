// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of the page engine and the attachment of threads to it. The first KvdInit
// starts the engine, later ones only count; the matching last KvdDone stops it, undoing each
// step of the start in reverse order. A start that fails undoes the steps it completed and
// its count, so that a later start begins afresh.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// The engine's flag of KvdDone: render delayed clipboard data before the engine goes.
constexpr uint32_t kKvdDoneFlushClipboard = 2;
// KvdThreadInit's flag: cache a screen device context for the thread.
constexpr uint32_t kKvdThreadScreenDC = 1;

// 0 when started, 1 when it was started already, E_FAIL without the language module or the
// support library's own module, E_OUTOFMEMORY when the clipboard window, the thread slot or the
// cross-thread call service cannot be had. `message` (may be null) is set to 0.
long KvdInit(uint32_t thread_flags, void* reserved, int32_t* message);
// 1 while other starts remain, E_UNEXPECTED without a start, else the result of KvdThreadDone.
long KvdDone(uint32_t flags);

// Attaches the calling thread to the cross-thread call service (attachments nest) and with
// kKvdThreadScreenDC caches its screen device context: 0, or E_OUTOFMEMORY.
long KvdThreadInit(uint32_t flags);
// Undoes one attachment: 0 when that was the thread's last (its device context is released),
// else 1.
long KvdThreadDone();
// The calling thread's screen device context, made on first use.
HDC KvdGetThreadScreenDC();

// Masks every floating-point exception of the calling thread.
void KvdSetFloatingPointControl();

HINSTANCE KvdGetResourceInstExt();
void KvdSetMainframeHwnd(HWND hwnd);
HWND KvdGetMainframeHwndExt();
// The executable name of the maker's drawing program, and whether that program hosts the engine
// (both tests answer never here: no module of that name is loaded into a suite program).
const char* KvdGetAppModuleName();
int KvdIsOrvaneRunning();
int KvdIsDrawingProgramHost();

// The first and last of the short texts the start loads for the document model (the names of
// its special layers), at most 31 bytes each.
constexpr uint32_t kKvdFirstStartText = 2328, kKvdLastStartText = 2333;
// One of them while the engine runs (empty when the language module lacks it); null for another
// number.
const char* KvdGetStartText(uint32_t id);
// Runs the calls that the cross-thread call service queued for the calling thread.
void KvdProcessIncomingCalls();
