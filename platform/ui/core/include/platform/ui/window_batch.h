// SPDX-License-Identifier: GPL-3.0-or-later
// Moving and sizing several windows as one step: the places are gathered first and applied
// together at the end, so a layout that moves many children repaints once.
#pragma once

#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct HDWP__ {
  int unused;
};
using HDWP = HDWP__*;

// A batch with room for nNumWindows places (it grows as needed); null with
// ERROR_INVALID_PARAMETER for a negative count.
extern "C" KPLATFORM_API HDWP BeginDeferWindowPos(int nNumWindows);
// Adds a place to the batch, as SetWindowPos takes it; a window named twice keeps one place
// whose later values win. Answers the batch, or null after freeing it when a handle is bad
// (the window is not a window, or the batch is unknown).
extern "C" KPLATFORM_API HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y,
                                             int cx, int cy, UINT uFlags);
// Applies every place in the order they were added and frees the batch; FALSE when the
// batch is unknown or a window could not be placed (the others are placed all the same).
extern "C" KPLATFORM_API BOOL EndDeferWindowPos(HDWP hWinPosInfo);
