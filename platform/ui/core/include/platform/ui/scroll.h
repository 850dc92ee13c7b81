// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll bars: the built-in bars of windows with WS_HSCROLL / WS_VSCROLL (SB_HORZ,
// SB_VERT) and, through the same functions, scroll bar controls (SB_CTL, which forward to
// the control's SBM_ messages).
//
// A built-in bar has the range 0 to 100 until it is set. The position always stays within
// nMin .. nMax - max(nPage - 1, 0) and the page within the range's size. Setting a range or
// page with nothing left to scroll hides the bar, or with SIF_DISABLENOSCROLL leaves it
// shown and disabled; a range or page with something to scroll shows and enables it.
#pragma once

#include <cstddef>

#include "platform/ui/messages.h"  // ERROR_NO_SCROLLBARS, ERROR_INVALID_SCROLLBAR_RANGE
#include "platform/win/export.h"
#include "platform/win/types.h"

// Which bar.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// WM_HSCROLL / WM_VSCROLL request codes (LOWORD of wParam).
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// SCROLLINFO fMask.
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// EnableScrollBar arrows.
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_UP = 0x0001;
constexpr UINT ESB_DISABLE_DOWN = 0x0002;
constexpr UINT ESB_DISABLE_LTUP = ESB_DISABLE_LEFT;
constexpr UINT ESB_DISABLE_RTDN = ESB_DISABLE_RIGHT;

// Scroll bar control messages.
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
constexpr UINT SBM_GETSCROLLBARINFO = 0x00EB;

// GetScrollBarInfo objects and the states in SCROLLBARINFO::rgstate.
constexpr LONG OBJID_HSCROLL = static_cast<LONG>(0xFFFFFFFA);
constexpr LONG OBJID_VSCROLL = static_cast<LONG>(0xFFFFFFFB);
constexpr LONG OBJID_CLIENT = static_cast<LONG>(0xFFFFFFFC);
constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;
constexpr DWORD STATE_SYSTEM_OFFSCREEN = 0x00010000;
constexpr int CCHILDREN_SCROLLBAR = 5;

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// rcScrollBar is in screen coordinates; xyThumbTop and xyThumbBottom count from its top
// (vertical) or left (horizontal) edge. rgstate: [0] the bar, [1] the up or left arrow,
// [2] the page area before the thumb, [3] the thumb, [4] the page area after it, [5] the
// down or right arrow.
struct SCROLLBARINFO {
  DWORD cbSize;
  RECT rcScrollBar;
  int dxyLineButton;
  int xyThumbTop;
  int xyThumbBottom;
  int reserved;
  DWORD rgstate[CCHILDREN_SCROLLBAR + 1];
};
using PSCROLLBARINFO = SCROLLBARINFO*;

static_assert(sizeof(SCROLLINFO) == 28 && offsetof(SCROLLINFO, nTrackPos) == 24);
static_assert(sizeof(SCROLLBARINFO) == 60 && offsetof(SCROLLBARINFO, rgstate) == 36);

// Sets the parts of the bar that fMask names and answers the (new) position. cbSize must be
// sizeof(SCROLLINFO) (or the size without nTrackPos); 0 with ERROR_INVALID_PARAMETER
// otherwise. A built-in bar is redrawn when bRedraw is TRUE.
extern "C" KPLATFORM_API int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw);
// Fills the parts that fMask names; SIF_TRACKPOS is the thumb position while the user drags
// the thumb, otherwise the position. FALSE with ERROR_NO_SCROLLBARS for a window without
// that bar.
extern "C" KPLATFORM_API BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
// Answer the previous position.
extern "C" KPLATFORM_API int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
extern "C" KPLATFORM_API int GetScrollPos(HWND hWnd, int nBar);
// A range wider than 0x7FFFFFFF fails with ERROR_INVALID_SCROLLBAR_RANGE.
extern "C" KPLATFORM_API BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
extern "C" KPLATFORM_API BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);
// Shows or hides SB_HORZ, SB_VERT or SB_BOTH (changing WS_HSCROLL / WS_VSCROLL and the
// non-client area) or, for SB_CTL, the control window.
extern "C" KPLATFORM_API BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
// Enables or disables the arrows (ESB_*). FALSE when they already were in that state.
extern "C" KPLATFORM_API BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);
// idObject: OBJID_HSCROLL, OBJID_VSCROLL, or OBJID_CLIENT for a scroll bar control. cbSize
// must be sizeof(SCROLLBARINFO).
extern "C" KPLATFORM_API BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, PSCROLLBARINFO psbi);
