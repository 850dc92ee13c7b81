// SPDX-License-Identifier: GPL-3.0-or-later
// The trackbar class ("msctls_trackbar32") with its Windows styles, messages, the scroll
// codes it sends its parent in WM_HSCROLL / WM_VSCROLL and the parts it names in its
// custom-draw notifications.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

constexpr wchar_t TRACKBAR_CLASSW[] = L"msctls_trackbar32";

// Styles. Ticks go below a horizontal bar (right of a vertical one) unless TBS_TOP
// (TBS_LEFT) or TBS_BOTH; TBS_AUTOTICKS adds one every TBM_SETTICFREQ positions between
// the two end ticks.
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;       // wParam: redraw; lParam: the position
constexpr UINT TBM_SETRANGE = WM_USER + 6;     // wParam: redraw; lParam: signed LOWORD min, HIWORD max
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;  // wParam: redraw; lParam: the minimum
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;  // wParam: redraw; lParam: the maximum
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;  // answers the previous page size
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;  // answers the previous line size
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;    // lParam: RECT*, client coordinates
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;  // lParam: RECT*, client coordinates

// The low word of WM_HSCROLL / WM_VSCROLL's wParam; the high word carries the position
// with TB_THUMBPOSITION and TB_THUMBTRACK.
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

// NMCUSTOMDRAW::dwItemSpec of the item stages, sent for the ticks, the channel and the thumb
// in that order.
constexpr DWORD_PTR TBCD_TICS = 0x0001;
constexpr DWORD_PTR TBCD_THUMB = 0x0002;
constexpr DWORD_PTR TBCD_CHANNEL = 0x0003;
