// SPDX-License-Identifier: GPL-3.0-or-later
// The tip control, window class "tooltips_class32": styles, tool flags, messages and the
// tool description with their Windows values. A tip window is a WS_POPUP window
// (WS_EX_TOOLWINDOW | WS_EX_TOPMOST) that never takes activation. Its delays run on the
// host's clock; its notifications (notify.h) go to each tool's window in WM_NOTIFY.
#pragma once

#include "platform/ui/messages.h"
#include "platform/win/types.h"

inline constexpr wchar_t TOOLTIPS_CLASSW[] = L"tooltips_class32";

// Styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr DWORD TTS_CLOSE = 0x80;

// Tool flags (TOOLINFOW::uFlags).
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_PARSELINKS = 0x1000;
constexpr UINT TTF_DI_SETITEM = 0x8000;

// TTM_SETDELAYTIME / TTM_GETDELAYTIME: which delay.
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// Messages.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;  // lParam: const RECT*, extra space around the text
constexpr UINT TTM_GETMARGIN = WM_USER + 27;  // lParam: RECT* that receives it
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
// wParam TRUE: lParam's text rectangle becomes the tip window's rectangle that draws the text
// there; FALSE: the other way. Screen or client coordinates alike; TRUE on success.
constexpr UINT TTM_ADJUSTRECT = WM_USER + 31;
// TTM_SETTITLEW and the edit's balloon: the icon beside the title.
constexpr int TTI_NONE = 0;
constexpr int TTI_INFO = 1;
constexpr int TTI_WARNING = 2;
constexpr int TTI_ERROR = 3;

// wParam: an icon (TTI_ values, not drawn); lParam: the title (null: none) above the text.
constexpr UINT TTM_SETTITLEW = WM_USER + 33;
constexpr UINT TTM_POPUP = WM_USER + 34;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;

// A tool's text that the owner gives on demand through TTN_GETDISPINFOW.
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1));

// A tool: a rectangle of a window (uId its id) or, with TTF_IDISHWND, a whole window
// (uId its handle). lpszText is the text, a string resource id (with hinst) or
// LPSTR_TEXTCALLBACKW.
struct TTTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFOW = TTTOOLINFOW;
using LPTOOLINFOW = TTTOOLINFOW*;
using LPTTTOOLINFOW = TTTOOLINFOW*;
static_assert(sizeof(TTTOOLINFOW) == 72);

// The sizes of the structure's older forms, which are accepted in cbSize.
constexpr UINT TTTOOLINFOW_V1_SIZE = offsetof(TTTOOLINFOW, lParam);
constexpr UINT TTTOOLINFOW_V2_SIZE = offsetof(TTTOOLINFOW, lpReserved);
