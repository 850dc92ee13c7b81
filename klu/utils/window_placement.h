// SPDX-License-Identifier: GPL-3.0-or-later
// Window and monitor helpers of the main application: dialog units, client rectangles,
// enabling children, the monitors' rectangles and keeping a rectangle on a screen. A nonzero
// workArea chooses a monitor's work area instead of its whole rectangle.
#pragma once

#include "platform/ui/monitor.h"
#include "platform/win/types.h"

// Dialog units in pixels for the font: a base width from the average of the 52 letters and the
// font's height as base height.
SIZE DialogUnitsToPixels(HFONT font, SIZE units);
// Both corners from screen to client coordinates; left and right swapped for a right-to-left
// window.
void ScreenToClientRect(HWND hwnd, RECT& rect);
// Enables or disables every descendant of the parent; the one dialog item of the id.
void EnableChildWindows(HWND parent, BOOL enable);
void EnableDlgItem(HWND dialog, int id, BOOL enable);

// The rectangle of the window's monitor, of the rectangle's monitor (both the primary one when
// none holds them), of the n-th monitor (all zero beyond the last); written and returned.
RECT GetWindowMonitorRect(RECT* out, HWND hwnd, BOOL workArea);
RECT GetMonitorRectOfRect(RECT* out, const RECT& rect, BOOL workArea);
RECT GetMonitorRectByIndex(RECT* out, int n, BOOL workArea);
// The n-th monitor of the enumeration; null beyond the last or for a negative n.
HMONITOR GetMonitorByIndex(int n);
int GetMonitorCount();
// The primary screen, with more than one monitor joined with every monitor's rectangle.
RECT GetDesktopRect(RECT* out);
// The primary screen's size, with more than one monitor raised to the largest width and height.
SIZE GetLargestMonitorSize();
// Moves the top-level window, keeping its size, to the middle of its owner's window rectangle;
// to the middle of its monitor's work area when it has no owner.
void CentreOverOwner(HWND window);
// TRUE when the rectangle touches a monitor (unchanged); otherwise it is cut to the primary
// work area's size and moved onto it, and the answer is FALSE.
BOOL FitRectToMonitor(RECT& rect);
