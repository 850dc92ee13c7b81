// SPDX-License-Identifier: GPL-3.0-or-later
// The caret: one per thread, owned by a window of that thread. It is drawn by inverting its
// rectangle on the owner's DC (so drawing it twice restores the pixels) and blinks on the
// host's clock while it is shown.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Makes the thread's caret for the window, destroying the previous one. hBitmap null: a solid
// block of nWidth x nHeight (0: the system border width or height); (HBITMAP)1: a gray block;
// a bitmap: its shape and size (the bitmap stays the caller's and must outlive the caret). The
// new caret is hidden (one ShowCaret shows it) at (0, 0).
extern "C" KPLATFORM_API BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
// Removes the thread's caret; FALSE when the thread has none.
extern "C" KPLATFORM_API BOOL DestroyCaret();
// Moves the caret (client coordinates of its window).
extern "C" KPLATFORM_API BOOL SetCaretPos(int X, int Y);
extern "C" KPLATFORM_API BOOL GetCaretPos(POINT* lpPoint);
// Hiding counts: each HideCaret needs one ShowCaret before the caret shows again. A null
// window means the caret's own window; another window than the caret's fails.
extern "C" KPLATFORM_API BOOL ShowCaret(HWND hWnd);
extern "C" KPLATFORM_API BOOL HideCaret(HWND hWnd);
// Milliseconds between blink phases (default 530); a new time lasts for the process.
extern "C" KPLATFORM_API UINT GetCaretBlinkTime();
extern "C" KPLATFORM_API BOOL SetCaretBlinkTime(UINT uMSeconds);
