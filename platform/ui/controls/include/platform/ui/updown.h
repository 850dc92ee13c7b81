// SPDX-License-Identifier: GPL-3.0-or-later
// The up-down class ("msctls_updown32") with its Windows styles, messages and the
// UDN_DELTAPOS notification.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

constexpr wchar_t UPDOWN_CLASSW[] = L"msctls_updown32";

// Styles. UDS_SETBUDDYINT writes the position into the buddy as decimal text and reads it
// back for UDM_GETPOS; UDS_ALIGNRIGHT / UDS_ALIGNLEFT put the control over the buddy's right
// (left) end, which it narrows; UDS_AUTOBUDDY takes the previous window as buddy at
// creation; UDS_ARROWKEYS makes Up and Down in the buddy press the arrows.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam: MAKELONG(upper, lower), signed 16-bit each
constexpr UINT UDM_GETRANGE = WM_USER + 102;  // answers MAKELONG(upper, lower)
constexpr UINT UDM_SETPOS = WM_USER + 103;    // lParam: signed 16-bit; answers the previous position
constexpr UINT UDM_GETPOS = WM_USER + 104;    // LOWORD the position, HIWORD non-zero when the buddy's text is none
constexpr UINT UDM_SETBUDDY = WM_USER + 105;  // wParam: the buddy; answers the previous one
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam lower, lParam upper
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam: int* lower, lParam: int* upper
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;  // lParam: BOOL* set when the buddy's text is no position

constexpr int UD_MAXVAL = 0x7fff;
constexpr int UD_MINVAL = -UD_MAXVAL;

constexpr UINT UDN_FIRST = 0u - 721u;
// Sent before the position changes: iPos is the position, iDelta the proposed change (+1 for
// the up arrow when the upper bound is the larger, else -1). A non-zero answer refuses it.
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
