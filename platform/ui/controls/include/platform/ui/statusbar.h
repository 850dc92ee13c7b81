// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar class ("msctls_statusbar32") with its Windows styles, messages and text
// flags, and the common-control styles that place a bar along its parent's edge.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

constexpr wchar_t STATUSCLASSNAMEW[] = L"msctls_statusbar32";

// Common-control styles: the bar keeps itself along its parent's bottom edge, as high as its
// font needs, unless CCS_NOPARENTALIGN (then only its height follows) or CCS_NORESIZE.
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_NODIVIDER = 0x0040;

// A size grip at the right end.
constexpr DWORD SBARS_SIZEGRIP = 0x0100;

constexpr UINT SB_SETTEXTW = WM_USER + 11;        // wParam: part | SBT_ flags; lParam: the text
constexpr UINT SB_GETTEXTW = WM_USER + 13;        // answers MAKELONG(length, SBT_ flags)
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;  // answers MAKELONG(length, SBT_ flags)
constexpr UINT SB_SETPARTS = WM_USER + 4;         // wParam: count (at most 256); lParam: right edges, -1 to the end
constexpr UINT SB_GETPARTS = WM_USER + 6;         // answers the count; fills up to wParam edges
constexpr UINT SB_GETBORDERS = WM_USER + 7;       // lParam: int[3] horizontal, vertical, between parts
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;  // wParam: TRUE shows one part across the bar
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;

// The part of the simple mode.
constexpr UINT SB_SIMPLEID = 0x00FF;

// SB_SETTEXTW flags in the high byte of wParam's low word.
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_RTLREADING = 0x0400;
constexpr UINT SBT_OWNERDRAW = 0x1000;
