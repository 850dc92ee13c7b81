// SPDX-License-Identifier: GPL-3.0-or-later
// Display monitors: the host's screens, each with its rectangle and work area in virtual
// screen coordinates. The first screen is the primary one and has its top-left corner at
// (0, 0). A monitor handle stays valid while the screens do not change.
#pragma once

#include <cstddef>

#include "platform/win/export.h"
#include "platform/win/types.h"

#ifndef KP_HMONITOR_DECLARED
#define KP_HMONITOR_DECLARED
struct HMONITOR__ {
  int unused;
};
using HMONITOR = HMONITOR__*;
#endif

constexpr DWORD MONITOR_DEFAULTTONULL = 0x00000000;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x00000002;

constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

// szDevice is wide text in memory; its name is "\\.\DISPLAY<n>", n counting from 1.
struct MONITORINFOEXW : MONITORINFO {
  wchar_t szDevice[CCHDEVICENAME];
};
using LPMONITORINFOEXW = MONITORINFOEXW*;
constexpr DWORD ERROR_INVALID_MONITOR_HANDLE = 1461;

static_assert(sizeof(MONITORINFO) == 40 && offsetof(MONITORINFO, dwFlags) == 36);

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// The monitor holding the point; otherwise null, the primary or the nearest one by dwFlags.
extern "C" KPLATFORM_API HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
// The monitor sharing the largest area with the rectangle; otherwise as MonitorFromPoint.
extern "C" KPLATFORM_API HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
// MonitorFromRect of the window's rectangle. An invalid window answers as a window that
// lies on no monitor.
extern "C" KPLATFORM_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
// Fills a MONITORINFO or, when cbSize is sizeof(MONITORINFOEXW), a MONITORINFOEXW. Fails
// with ERROR_INVALID_PARAMETER for another cbSize and ERROR_INVALID_MONITOR_HANDLE for a
// handle that names no monitor.
extern "C" KPLATFORM_API BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
// Calls the procedure for each monitor that meets the clip rectangle (screen coordinates;
// null: all of them), in screen order, until it answers FALSE. A DC is not supported:
// the rectangles are screen rectangles and the procedure's DC is null.
extern "C" KPLATFORM_API BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum,
                                                 LPARAM dwData);
