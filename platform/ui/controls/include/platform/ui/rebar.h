// SPDX-License-Identifier: GPL-3.0-or-later
// The rebar class ("ReBarWindow32") with its Windows styles, messages, band record and
// notifications.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

inline constexpr wchar_t REBARCLASSNAMEW[] = L"ReBarWindow32";

// Styles. RBS_VARHEIGHT gives each row the height of its tallest band (else every row is as
// high as the tallest band of the bar); RBS_BANDBORDERS draws lines between bands.
constexpr DWORD RBS_TOOLTIPS = 0x0100;
constexpr DWORD RBS_VARHEIGHT = 0x0200;
constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr DWORD RBS_FIXEDORDER = 0x0800;
constexpr DWORD RBS_VERTICALGRIPPER = 0x4000;

// Band styles.
constexpr UINT RBBS_BREAK = 0x0001;  // the band starts a new row
constexpr UINT RBBS_FIXEDSIZE = 0x0002;
constexpr UINT RBBS_CHILDEDGE = 0x0004;  // an edge above and below the child
constexpr UINT RBBS_HIDDEN = 0x0008;
constexpr UINT RBBS_NOGRIPPER = 0x0100;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;

// REBARBANDINFOW::fMask.
constexpr UINT RBBIM_STYLE = 0x0001;
constexpr UINT RBBIM_COLORS = 0x0002;
constexpr UINT RBBIM_TEXT = 0x0004;
constexpr UINT RBBIM_IMAGE = 0x0008;
constexpr UINT RBBIM_CHILD = 0x0010;
constexpr UINT RBBIM_CHILDSIZE = 0x0020;
constexpr UINT RBBIM_SIZE = 0x0040;
constexpr UINT RBBIM_BACKGROUND = 0x0080;
constexpr UINT RBBIM_ID = 0x0100;
constexpr UINT RBBIM_IDEALSIZE = 0x0200;
constexpr UINT RBBIM_LPARAM = 0x0400;
constexpr UINT RBBIM_HEADERSIZE = 0x0800;

constexpr UINT RB_DELETEBAND = WM_USER + 2;
constexpr UINT RB_GETBANDCOUNT = WM_USER + 12;
constexpr UINT RB_GETROWCOUNT = WM_USER + 13;
constexpr UINT RB_GETROWHEIGHT = WM_USER + 14;
constexpr UINT RB_IDTOINDEX = WM_USER + 16;  // answers the band's index or -1
constexpr UINT RB_SETBANDINFOW = WM_USER + 11;
constexpr UINT RB_HITTEST = WM_USER + 8;
constexpr UINT RB_GETRECT = WM_USER + 9;  // wParam: band; lParam: RECT*
constexpr UINT RB_INSERTBANDW = WM_USER + 10;  // wParam: index, -1 at the end
constexpr UINT RB_GETBARHEIGHT = WM_USER + 27;
constexpr UINT RB_GETBANDINFOW = WM_USER + 28;
constexpr UINT RB_SHOWBAND = WM_USER + 35;  // wParam: band; lParam: show
constexpr UINT RB_MAXIMIZEBAND = WM_USER + 31;
constexpr UINT RB_GETBANDBORDERS = WM_USER + 34;  // wParam: band; lParam: RECT* of its borders
constexpr UINT RB_MOVEBAND = WM_USER + 39;        // wParam: from; lParam: to
constexpr UINT RB_INSERTBAND = RB_INSERTBANDW;
constexpr UINT RB_SETBANDINFO = RB_SETBANDINFOW;
constexpr UINT RB_GETBANDINFO = RB_GETBANDINFOW;

// RBHITTESTINFO::flags.
constexpr UINT RBHT_NOWHERE = 0x0001;
constexpr UINT RBHT_CAPTION = 0x0002;
constexpr UINT RBHT_CLIENT = 0x0003;
constexpr UINT RBHT_GRABBER = 0x0004;

constexpr UINT RBN_FIRST = 0u - 831u;
constexpr UINT RBN_HEIGHTCHANGE = RBN_FIRST - 0;  // the bar's height changed

// The band record without the chevron fields: 112 bytes on this platform, the size the
// suite's callers pass in cbSize.
struct REBARBANDINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPWSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
};
static_assert(sizeof(REBARBANDINFOW) == 112);
using LPREBARBANDINFOW = REBARBANDINFOW*;
using REBARBANDINFO = REBARBANDINFOW;

struct RBHITTESTINFO {
  POINT pt;
  UINT flags;
  int iBand;
};
